// The menu scene's main menu and garage on the screens a phone may have: every widget on the screen and
// clear of the two top banners the menu shows, no two controls on top of each other, and buttons as wide
// as their label needs.
#include "engine/platform/ads_network.h"
#include "engine/render/font.h"
#include "tests/game/ui/menu_fixture.h"

#include <fmt/format.h>

#include <set>
#include <vector>

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

namespace {

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1024, 768}, {1280, 720}, {1680, 720}, {800, 600}};

struct MenuLayout : MenuFixture {
    // Opens one panel with every widget under it showing, also those shown only now and then (the Buy
    // control, the price tags, the notice), so none can be placed off screen unseen.
    void openAll(const std::string& panel) {
        openMenu();
        for (const char* p : {"Menu", "Garage"})
            object(std::string("Canvas/") + p).setActive(panel == p);
        showTree(object("Canvas/" + panel));
        frames(1);
    }
    static void showTree(GameObject& o) {
        o.setActive(true);
        for (const auto& child : o.children())
            showTree(*child);
    }
    // Every widget under the panel with its rectangle, by path below the canvas.
    void widgets(GameObject& o, std::vector<std::pair<std::string, ScreenRect>>& out) {
        for (const auto& child : o.children()) {
            if (auto r = ui->screenRect(*child)) out.emplace_back(child->path(), *r);
            widgets(*child, out);
        }
    }
    static bool overlap(const ScreenRect& a, const ScreenRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
};

// Places that take turns: only one of each set shows at a time.
const std::vector<std::set<std::string>> kAlternates = {
    {"Canvas/Garage/Buy", "Canvas/Garage/Select"},
    {"Canvas/Garage/PriceBike1", "Canvas/Garage/PriceBike2", "Canvas/Garage/Owned"},
};

bool alternates(const std::string& a, const std::string& b) {
    for (const auto& set : kAlternates)
        if (set.count(a) && set.count(b)) return true;
    return false;
}

} // namespace

TEST_F(MenuLayout, EveryWidgetIsOnTheScreenAndNoTwoControlsMeetAtEveryAspect) {
    for (const Screen s : kScreens) {
        for (const char* panel : {"Menu", "Garage"}) {
            const std::string where = fmt::format("{} at {}x{}", panel, s.width, s.height);
            makeRuntime();
            ui->setScreenSize(s.width, s.height);
            openAll(panel);
            std::vector<std::pair<std::string, ScreenRect>> all;
            widgets(object(std::string("Canvas/") + panel), all);
            ASSERT_GE(all.size(), 6u) << where;
            // The menu's banners keep their size in screen pixels, so they take more of a small screen.
            const AdSize banner = AdSize::banner();
            const ScreenRect banners[] = {
                {0, 0, float(banner.width), float(banner.height)},
                {float(s.width - banner.width), 0, float(banner.width), float(banner.height)}};
            for (const auto& [path, r] : all) {
                EXPECT_GE(r.x, -0.5f) << path << ", " << where;
                EXPECT_GE(r.y, -0.5f) << path << ", " << where;
                EXPECT_LE(r.x + r.width, s.width + 0.5f) << path << ", " << where;
                EXPECT_LE(r.y + r.height, s.height + 0.5f) << path << ", " << where;
                if (!object(path).getComponent<RectTransform>()) continue; // a veil under everything
                for (const ScreenRect& b : banners)
                    EXPECT_FALSE(overlap(r, b)) << path << " under a top banner, " << where;
            }
            // The panel's own pieces (a button, a card, a tag) keep clear of each other; a veil that fills
            // the panel lies under them all.
            std::vector<std::pair<std::string, ScreenRect>> pieces;
            for (const auto& [path, r] : all)
                if (object(path).parent() == &object(std::string("Canvas/") + panel) &&
                    object(path).getComponent<RectTransform>())
                    pieces.emplace_back(path, r);
            for (size_t i = 0; i < pieces.size(); ++i)
                for (size_t j = i + 1; j < pieces.size(); ++j)
                    if (!alternates(pieces[i].first, pieces[j].first)) {
                        EXPECT_FALSE(overlap(pieces[i].second, pieces[j].second))
                            << pieces[i].first << " and " << pieces[j].first << ", " << where;
                    }
        }
    }
}

TEST_F(MenuLayout, MenuButtonsAreSizedToTheirLabels) {
    Font font;
    ASSERT_TRUE(font.load(TWISTGRIP_FONT));
    openAll("Menu"); // 1280 x 720: one canvas unit is one pixel
    int buttons = 0;
    for (const auto& child : object("Canvas/Menu").children()) {
        const Text* label = child->getComponent<Text>();
        if (!child->getComponent<Button>() || !label) continue;
        ++buttons;
        const ScreenRect r = *ui->screenRect(*child);
        const float margin = (r.width - font.measureWidth(label->text, label->fontSize)) / 2;
        // Room on both sides of the word, but not a bar far wider than it.
        EXPECT_GE(margin, 0.4f * label->fontSize) << label->text;
        EXPECT_LE(margin, 1.2f * label->fontSize) << label->text;
        EXPECT_GE(r.height, 1.4f * label->fontSize) << label->text;
    }
    EXPECT_EQ(buttons, 5);
}
