#pragma once
// The ad settings file (content/settings/ads.json): the identifiers the game asks the networks for, and
// the knobs of the desktop stand-ins (how long a load takes, which units fill, which video placements get
// ready, how a video ends) so a test or a tester can make an ad fail. A missing or bad file gives one
// warning line with the file and the place, and the defaults: test mode, every unit fills.
#include "engine/core/codec.h"
#include "engine/platform/ads_network.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tg {

// Names mapped to on / off; a name not listed reads as on.
struct AdFlags {
    std::map<std::string, bool, std::less<>> values;
    bool operator()(std::string_view name) const {
        auto it = values.find(name);
        return it == values.end() || it->second;
    }
};

template <> struct Codec<AdFlags> {
    static std::string typeName() { return "flags"; }
    static Json toJson(const AdFlags& f);
    static bool fromJson(const Json& j, AdFlags& f, const LoadContext&, std::string& e);
};

template <> struct EnumNames<ShowResult> {
    static constexpr const char* names[] = {"failed", "skipped", "finished"};
};

// How the desktop stand-ins behave; a real network ignores all of it.
struct AdStandInSettings {
    float loadDelaySeconds = 1; // real seconds from a load (or start-up) to filled / ready
    AdFlags fill;               // unit id -> false: loads of that unit never fill
    AdFlags videoReady;         // placement -> false: it never gets ready
    ShowResult videoOutcome =
        ShowResult::Finished;                // finished: plays to the end unless skip is pressed;
                                             // skipped: skips itself once it may; failed: fails at once
    float videoSeconds = 5;                  // how long a video plays
    float videoSkipAfterSeconds = 2;         // the skip control appears after this long
    float interstitialCloseAfterSeconds = 1; // the close control appears after this long

    static void describe(RecordBuilder<AdStandInSettings>& b);
};

struct AdSettings {
    std::string applicationId = "twistgrip-test-app"; // the banner network's application id, both modes
    // Production unit ids, named as the ad manager's fields.
    std::string bannerTopL = "twistgrip-banner-top-left";
    std::string bannerTopR = "twistgrip-banner-top-right";
    std::string bannerBottomL = "twistgrip-banner-bottom-left";
    std::string bannerBottomR = "twistgrip-banner-bottom-right";
    std::string interstitialID = "twistgrip-interstitial";
    std::string SplashinterstitialID = "twistgrip-splash-interstitial";
    std::string videoGameId = "twistgrip-video-game"; // the game's id at the video network
    // Serve the banner network's test units whatever the scene's manager says; on when the file is missing.
    bool testMode = true;
    AdStandInSettings standIn;

    static void describe(RecordBuilder<AdSettings>& b);
};

// Reads the file; on any fault one warning line "FILE:LINE: what; ..." and the defaults.
AdSettings loadAdSettings(const std::filesystem::path& file);
// The same for text already read; `file` only names it in the warning.
AdSettings parseAdSettings(std::string_view text, std::string_view file);

} // namespace tg
