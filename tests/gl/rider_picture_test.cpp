// The rider as a player sees him from behind: upright on a straight, leaning his body into a bend. The eye
// follows the tilt of the bike's body, so what moves in the picture is the rider on the bike, not the bike
// on the road. The helmet is found by its yellow. Runs under Xvfb with Mesa.
#include "tests/gl/bike_picture.h"

#include <cmath>
#include <cstdio>

using namespace tg;

namespace {

class RiderPicture : public tg::testing::BikePicture {
protected:
    void SetUp() override {
        BikePicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        placeBike();
    }
    // Behind the bike and tilted with its body (which leans in a bend while the ridden object stays
    // upright); the picture's middle column is the bike's centre line.
    void lookFromBehind() {
        const GameObject& body = *bike->gameObject().findChild("MainBody");
        const Quat turn = body.rotation();
        eye->setPosition(body.position() + turn * Vec3(0, 1.1f, -3.2f));
        eye->setRotation(turn * quatFromEuler({8, 0, 0}));
    }
    // Where the helmet sits across the picture, in pixels from its middle (left negative); NaN without one.
    float helmetAcross(const std::string& name) {
        lookFromBehind();
        Image image = picture(name);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height * 6 / 10; ++y) // above the bike, whose shock is yellow too
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.pixel(x, y);
                if (p[0] > 120 && p[1] > 90 && p[2] < 70 && p[0] - p[2] > 90) sum += x, ++count;
            }
        if (count < 30) return NAN;
        return float(sum / count) - image.width / 2.0f;
    }
};

TEST_F(RiderPicture, TheRiderLeansIntoTheBendAndSitsUpOnTheStraight) {
    const bool verbose = std::getenv("TG_VERBOSE") != nullptr;
    key("up", true);
    steps(200); // up to speed on the straight
    const float straight = helmetAcross("rider-straight");
    ASSERT_FALSE(std::isnan(straight)) << "the helmet is in the picture";
    EXPECT_LT(std::abs(straight), 3) << "upright over the bike";
    if (verbose) printf("helmet %.1f px across on the straight\n", straight);

    struct Bend {
        const char* key;
        float side; // -1: the head goes to the left of the picture
    };
    for (const Bend bend : {Bend{"left", -1}, Bend{"right", 1}}) {
        SCOPED_TRACE(bend.key);
        key(bend.key, true);
        steps(40);
        const float leaning = helmetAcross(std::string("rider-") + bend.key);
        key(bend.key, false);
        steps(60);
        ASSERT_FALSE(std::isnan(leaning));
        if (verbose) printf("helmet %.1f px across in the %s bend\n", leaning, bend.key);
        EXPECT_GT(leaning * bend.side, 5) << "the head inside the bend, past the bike's own lean";
    }
}

} // namespace
