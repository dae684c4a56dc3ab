/*
 * Turns the settings file into two addresses. The whole file is read as text, parsed as JSON that
 * remembers its line numbers, copied into the record through its described fields, and then
 * stripped of addresses that are not http or https. Failures end in a warning and empty addresses,
 * so callers have no error to handle.
 */
#include "game/ui/store_pages.h"

#include "engine/content/json_lines.h"
#include "engine/core/log.h"

#include <fstream>
#include <sstream>

namespace tg::game {

void StorePages::describe(RecordBuilder<StorePages>& b) {
    b.field("MoreGames", &StorePages::MoreGames).field("Rateus", &StorePages::Rateus);
}

namespace {

bool isWebAddress(const std::string& address) {
    return address.starts_with("https://") || address.starts_with("http://");
}

// An address that could not leave the game is dropped here, once, instead of at every press.
void keepWebOnly(std::string& address, const char* field, std::string_view file, int line) {
    // An empty address means no page is set, which is no fault and gives no warning.
    if (address.empty() || isWebAddress(address)) return;
    log::warningf("{}:{}: {}: \"{}\" is not an http or https address; the button opens nothing", file, line,
                  field, address);
    address.clear();
}

} // namespace

StorePages parseStorePages(std::string_view text, std::string_view file) {
    JsonWithLines doc;
    std::string error;
    if (!parseJsonWithLines(text, doc, error)) {
        log::warningf("{}:{}; the store buttons open nothing", file, error);
        return {};
    }
    if (!doc.value.is_object()) {
        log::warningf("{}:1: expected an object of settings; the store buttons open nothing", file);
        return {};
    }
    StorePages out;
    std::string field;
    // One unreadable field costs both addresses, because the partly filled record is dropped.
    if (!readFields(recordFields<StorePages>(), &out, doc.value, {}, error, field)) {
        log::warningf("{}:{}: {}: {}; the store buttons open nothing", file, doc.lineOf("/" + field), field,
                      error);
        return {};
    }
    keepWebOnly(out.MoreGames, "MoreGames", file, doc.lineOf("/MoreGames"));
    keepWebOnly(out.Rateus, "Rateus", file, doc.lineOf("/Rateus"));
    return out;
}

StorePages loadStorePages(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::warningf("{}:1: cannot read the store settings; the store buttons open nothing", file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseStorePages(text.str(), file.string());
}

} // namespace tg::game
