// Skid marks as a player sees them: a bike from the game's own prefabs rides off on a grey road, then
// slides on the hand brake; looking down on the road, the slide has left dark strips where a straight
// ride left none. Runs under Xvfb with Mesa.
#include "game/bike/skidmarks.h"
#include "tests/gl/bike_picture.h"

#include <algorithm>
#include <functional>

using namespace tg;
using namespace tg::game;

namespace {

class SkidmarksPicture : public tg::testing::BikePicture {
protected:
    void SetUp() override {
        BikePicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        marks = &rt->createObject("Skidmarks").addComponent<Skidmarks>();
        placeBike();
    }
    // The bike's meshes on or off; hiding the bike itself would stop its body.
    void showBike(bool on) {
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            for (MeshRenderer* m : o.getComponents<MeshRenderer>())
                m->setEnabled(on);
            for (auto& child : o.children())
                walk(*child);
        };
        walk(bike->gameObject());
    }
    // Looks straight down from 8 m on the middle of the marks laid (on the bike when there are none),
    // with the bike out of the picture; pixels clearly darker than the road.
    int darkPixelsBelow() {
        Vec3 centre = bike->gameObject().position();
        if (marks->numMarks > 0) {
            Vec3 sum(0);
            const int n = std::min(marks->numMarks, marks->maxMarks);
            for (int i = 0; i < n; ++i)
                sum += marks->skidmarks[size_t(i)].pos;
            centre = sum / float(n);
        }
        showBike(false);
        eye->setPosition({centre.x, 8, centre.z});
        eye->setLocalEulerAngles({90, 0, 0});
        Image image = picture("skidmarks-" + std::to_string(marks->numMarks));
        showBike(true);
        // The road fills the picture: its brightness is the median's; a mark is a quarter darker or more.
        std::vector<int> brightness;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.pixel(x, y);
                brightness.push_back(p[0] + p[1] + p[2]);
            }
        std::vector<int> sorted = brightness;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const int road = sorted[sorted.size() / 2];
        EXPECT_GT(road, 300) << "the grey road under the camera";
        return int(
            std::count_if(brightness.begin(), brightness.end(), [&](int b) { return 4 * b < 3 * road; }));
    }

    Skidmarks* marks = nullptr;
};

TEST_F(SkidmarksPicture, AHandBrakeSlideLeavesDarkMarksOnTheRoad) {
    key("up", true);
    steps(200); // 4 s straight
    const int straight = darkPixelsBelow();
    EXPECT_LT(straight, 50) << "a straight ride leaves no marks";

    key("space", true);
    key("left", true);
    steps(60);
    key("left", false);
    steps(20);
    ASSERT_GT(marks->numMarks, 10) << "the slide laid marks";
    const int slid = darkPixelsBelow();
    if (std::getenv("TG_VERBOSE")) printf("dark pixels: %d straight, %d after the slide\n", straight, slid);
    EXPECT_GT(slid, 400) << "dark strips on the road (" << marks->numMarks << " sections)";
}

} // namespace
