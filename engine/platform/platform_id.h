#pragma once
// Which kind of machine this build runs on. Desktop builds are where the game is made and tested: they
// have a keyboard and usually a controller, and no touch screen or tilt sensor of their own.

namespace tg {

#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
inline constexpr bool kDesktopPlatform = false;
#else
inline constexpr bool kDesktopPlatform = true; // Linux, and any other desktop the game is built on
#endif

} // namespace tg
