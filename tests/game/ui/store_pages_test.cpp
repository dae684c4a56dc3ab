// The store pages are settings: read once, a bad file gives one line and no address, and the menu's two
// buttons open what they hold through the platform.
#include "game/ui/store_pages.h"
#include "tests/game/ui/menu_fixture.h"

using namespace tg;
using namespace tg::game;
using namespace tg::game::testing;

// Each case is parsed from text. A wrong type or an unknown field empties both addresses, while a
// value that is no web address empties only its own and leaves the other usable.
TEST(StorePages, ABadFileGivesOneLineAndNoAddress) {
    const struct {
        const char* name;
        const char* text;
        const char* moreGames;
        const char* rateus;
        const char* line; // fragment of the one warning, or "" for none
    } cases[] = {
        {"good", R"({"MoreGames": "https://a.example/list", "Rateus": "http://b.example/page"})",
         "https://a.example/list", "http://b.example/page", ""},
        {"one left out", R"({"Rateus": "https://b.example/page"})", "", "https://b.example/page", ""},
        {"syntax", "{\"MoreGames\": ", "", "", "t.json:1"},
        {"not an object", "[1, 2]", "", "", "t.json:1: expected an object"},
        {"wrong type", "{\n\"MoreGames\": \"https://a.example\",\n\"Rateus\": 7\n}", "", "",
         "t.json:3: Rateus"},
        {"unknown field", "{\n\"RateUs\": \"https://a.example\"\n}", "", "",
         "t.json:2: RateUs: unknown field"},
        {"not a web address",
         "{\n\"MoreGames\": \"javascript:alert(1)\",\n\"Rateus\": \"https://b.example\"\n}", "",
         "https://b.example", "t.json:2: MoreGames"},
    };
    log::setStderr(false);
    for (const auto& c : cases) {
        log::Capture cap;
        // The second argument is the name used in the warnings, which is why the expected
        // fragments start with t.json and a line number.
        StorePages pages = parseStorePages(c.text, "t.json");
        EXPECT_EQ(pages.MoreGames, c.moreGames) << c.name;
        EXPECT_EQ(pages.Rateus, c.rateus) << c.name;
        // *c.line is the first character, so an empty string means that no line is expected. The
        // count is asserted because the message below reads lines()[0].
        ASSERT_EQ(cap.lines().size(), *c.line ? 1u : 0u) << c.name;
        if (*c.line) {
            EXPECT_EQ(cap.countContaining(c.line), 1) << c.name << ": " << cap.lines()[0];
        }
    }
    log::Capture cap;
    // A file that does not exist gives empty pages and a warning, not a failure.
    StorePages missing = loadStorePages(std::filesystem::path(TWISTGRIP_FIXTURES) / "menu" / "none.json");
    EXPECT_TRUE(missing.MoreGames.empty() && missing.Rateus.empty());
    EXPECT_EQ(cap.countContaining("cannot read the store settings"), 1);
    StorePages file =
        loadStorePages(std::filesystem::path(TWISTGRIP_FIXTURES) / "menu" / "store_bad_address.json");
    // The fixture has one good and one bad address, and the good one survives here as it does in
    // the table.
    EXPECT_EQ(file.MoreGames, "https://store.example.com/developer/twistgrip-team");
    EXPECT_EQ(file.Rateus, "");
    log::setStderr(true);
}

TEST_F(MenuFixture, StoreButtonsOpenTheirPagesThroughThePlatform) {
    log::Capture cap;
    openMenu();
    click("Canvas/Menu/More Games"); // no settings in the runtime yet: one line, however often
    click("Canvas/Menu/Rate Us");
    EXPECT_EQ(cap.countContaining("no store settings"), 1);
    EXPECT_TRUE(platform->openedAddresses().empty());

    // The expected address is taken from the shipped settings, so this test need not change when
    // they do. Both must be filled in for the game itself.
    StorePages shipped =
        loadStorePages(std::filesystem::path(TWISTGRIP_CONTENT_DIR) / "settings" / "store.json");
    ASSERT_FALSE(shipped.MoreGames.empty());
    ASSERT_FALSE(shipped.Rateus.empty());
    // A new runtime, so that the store pages are there before the menu opens.
    makeRuntime();
    // Only the first page is passed on. One button then has an address to open and the other has
    // none, within the same menu.
    rt->addService(std::make_unique<StorePagesService>(StorePages{shipped.MoreGames, ""}));
    openMenu();
    cap.clear();
    click("Canvas/Menu/More Games");
    click("Canvas/Menu/Rate Us");
    click("Canvas/Menu/Rate Us");
    // Comparing the whole list also shows that neither click on Rate Us opened anything. Those two
    // clicks share a single warning.
    EXPECT_EQ(platform->openedAddresses(), std::vector<std::string>{shipped.MoreGames});
    EXPECT_EQ(cap.countContaining("Menu_Handler.Rateus: no store address is set"), 1);
}
