#pragma once
// The two store pages the main menu opens: the maker's list of games ("MoreGames") and this game's own page
// ("Rateus"). They are settings, read once at start-up from content/settings/store.json:
//   { "MoreGames": "https://...", "Rateus": "https://..." }
// A missing or broken file, or an address that is not http(s), gives one warning line and no address for
// it; pressing the button then does nothing but say so once.
#include "engine/core/codec.h"
#include "engine/core/service.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tg::game {

struct StorePages {
    std::string MoreGames; // the maker's list of games; "" = none
    std::string Rateus;    // this game's page; "" = none
    static void describe(RecordBuilder<StorePages>& b);
};

// Reads the settings text; `file` names it in the warning lines.
StorePages parseStorePages(std::string_view text, std::string_view file);
// Reads the settings file (usually TWISTGRIP_CONTENT_DIR/settings/store.json).
StorePages loadStorePages(const std::filesystem::path& file);

// Holds the store pages for the run, so the menu reaches them through runtime().service<StorePagesService>().
class StorePagesService : public Service {
public:
    explicit StorePagesService(StorePages pages) : pages_(std::move(pages)) {}
    const StorePages& pages() const { return pages_; }

private:
    StorePages pages_;
};

} // namespace tg::game
