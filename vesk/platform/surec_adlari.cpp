/*
 * Holds the Windows set of program keys and picks which system's set sistem_adlari returns, at
 * build time. The Windows set is built once, on its first call, as a function-local static, and
 * every caller then shares that one object by reference.
 */
#include "vesk/platform/surec_adlari.h"

namespace vesk::platform {

const SurecAdlari& windows_adlari() {
    // Fields in declaration order: protected keys, no protected prefixes on Windows, browsers,
    // then the "oyun" and "sohbet" categories with their keys.
    static const SurecAdlari adlar{
        {
            "conhost.exe",      "csrss.exe",       "ctfmon.exe",
            "dwm.exe",          "explorer.exe",    "fontdrvhost.exe",
            "lsass.exe",        "registry",        "runtimebroker.exe",
            "searchhost.exe",   "services.exe",    "shellexperiencehost.exe",
            "sihost.exe",       "smss.exe",        "startmenuexperiencehost.exe",
            "svchost.exe",      "system",          "system idle process",
            "taskmgr.exe",      "varnoquill.exe",  "wininit.exe",
            "winlogon.exe",
        },
        {},
        {
            "arc.exe",   "brave.exe", "browser.exe",   "chrome.exe",  "firefox.exe", "iexplore.exe",
            "librewolf.exe", "msedge.exe", "opera.exe", "opera_gx.exe", "vivaldi.exe", "waterfox.exe",
        },
        {
            {"oyun",
             {"steam.exe", "epicgameslauncher.exe", "riotclientservices.exe", "leagueclient.exe", "valorant.exe",
              "battle.net.exe", "robloxplayerbeta.exe", "minecraft.exe", "minecraftlauncher.exe"}},
            {"sohbet", {"discord.exe", "whatsapp.exe", "telegram.exe"}},
        },
    };
    return adlar;
}

const SurecAdlari& sistem_adlari() {
#ifdef _WIN32
    return windows_adlari();
#else
    return linux_adlari();
#endif
}

}  // namespace vesk::platform
