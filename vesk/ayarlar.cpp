#include "vesk/ayarlar.h"

#include "vesk/platform/sistem_klasorleri.h"
#include "vesk/platform/surec_adlari.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::ayarlar {

const QSet<QString>& TARAYICI_SURECLERI() { return platform::sistem_adlari().tarayicilar; }

const QSet<QString>& KORUNAN_SURECLER() { return platform::sistem_adlari().korunan; }

bool korunan_mu(const QString& ad) {
    const QString anahtar = ad.toLower();
    const auto& adlar = platform::sistem_adlari();
    if (adlar.korunan.contains(anahtar)) return true;
    for (const QString& onek : adlar.korunan_onekler) {
        if (anahtar.startsWith(onek)) return true;
    }
    // Our own executable under whatever name it was installed or renamed.
    static const QString kendi = surec_adi(yol::yurutulebilir());
    return !kendi.isEmpty() && anahtar == kendi;
}

const QStringList& TEMEL_IZINLER() {
    static const QStringList liste{
        // Content-delivery and static-file hosts that pages load scripts,
        // styles, fonts and images from.
        "gstatic.com",
        "googleapis.com",
        "googleusercontent.com",
        "jsdelivr.net",
        "cdnjs.cloudflare.com",
        "unpkg.com",
        "cloudfront.net",
        "akamaihd.net",
        "akamaized.net",
        "fastly.net",
        "azureedge.net",
        "bootstrapcdn.com",
        "code.jquery.com",
        "typekit.net",
        // Media files of the online encyclopedia.
        "upload.wikimedia.org",
        // Sign-in, account, sync and update hosts of Chrome ...
        "accounts.google.com",
        "clients2.google.com",
        "clients4.google.com",
        "chrome.google.com",
        "dl.google.com",
        "gvt1.com",
        // ... of Firefox ...
        "accounts.firefox.com",
        "services.mozilla.com",
        "aus5.mozilla.org",
        // ... and of Edge.
        "login.microsoftonline.com",
        "login.live.com",
        "edge.microsoft.com",
    };
    return liste;
}

const std::vector<HazirListe>& HAZIR_LISTELER() {
    static const std::vector<HazirListe> listeler{
        {"sosyal",
         {"facebook.com", "instagram.com", "x.com", "twitter.com", "tiktok.com", "reddit.com",
          "linkedin.com", "pinterest.com", "snapchat.com", "tumblr.com"},
         platform::sistem_adlari().hazir_programlar.value("sosyal")},
        {"video",
         {"youtube.com", "netflix.com", "twitch.tv", "primevideo.com", "disneyplus.com", "vimeo.com",
          "dailymotion.com", "exxen.com", "blutv.com", "puhutv.com"},
         platform::sistem_adlari().hazir_programlar.value("video")},
        {"oyun",
         {"steampowered.com", "steamcommunity.com", "epicgames.com", "leagueoflegends.com",
          "chess.com", "lichess.org"},
         platform::sistem_adlari().hazir_programlar.value("oyun")},
        {"sohbet",
         {"discord.com", "web.whatsapp.com", "web.telegram.org"},
         platform::sistem_adlari().hazir_programlar.value("sohbet")},
    };
    return listeler;
}

QString surec_adi(const QString& exe_yolu_ya_da_ad) {
    qsizetype bas = 0;
    // "C:Discord.exe": a drive prefix separates like a slash does.
    if (exe_yolu_ya_da_ad.size() >= 2 && exe_yolu_ya_da_ad[1] == u':' && exe_yolu_ya_da_ad[0].isLetter()) {
        bas = 2;
    }
    for (qsizetype i = exe_yolu_ya_da_ad.size() - 1; i >= bas; --i) {
        const QChar c = exe_yolu_ya_da_ad[i];
        if (c == u'\\' || c == u'/') {
            bas = i + 1;
            break;
        }
    }
    return exe_yolu_ya_da_ad.mid(bas).toLower();
}

// --- Data folder and files --------------------------------------------------

namespace {

QString veri_yolu(const char* ad) { return VERI_DIZINI() + u'/' + QString::fromLatin1(ad); }

std::mutex& ayar_kilidi() {
    static std::mutex kilit;
    return kilit;
}

}  // namespace

QString veri_dizini_sec(const char* program_data, bool kok_kullanici, const char* xdg_data_home,
                        const char* ev) {
    QString kok;
    // Only an absolute path counts: a relative one would name another folder
    // in every working folder, and the watcher, which runs in the program's
    // own folder, would never see the application's session.
    if (program_data != nullptr && program_data[0] == '/') {
        kok = QFile::decodeName(program_data);
    } else if (kok_kullanici) {
        kok = QStringLiteral("/var/lib");
    } else if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
        kok = QFile::decodeName(xdg_data_home);
    } else {
        kok = QFile::decodeName(ev != nullptr ? ev : "") + QStringLiteral("/.local/share");
    }
    const QString ad = QString::fromLatin1(UYGULAMA_ADI);
    if (kok.isEmpty()) return ad;
    if (kok.endsWith(u'/')) return kok + ad;
    return kok + u'/' + ad;
}

const QString& VERI_DIZINI() {
    static const QString dizin = veri_dizini_sec(std::getenv("ProgramData"), ::geteuid() == 0,
                                                 std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return dizin;
}
const QString& AYARLAR_DOSYASI() {
    static const QString yol = veri_yolu("ayarlar.json");
    return yol;
}
const QString& OTURUM_DOSYASI() {
    static const QString yol = veri_yolu("oturum.json");
    return yol;
}
const QString& GECMIS_DOSYASI() {
    static const QString yol = veri_yolu("gecmis.json");
    return yol;
}

void veri_dizinini_hazirla() {
    const QString& dizin = VERI_DIZINI();
    const QString ust = QFileInfo(dizin).absolutePath();
    if (!QDir().mkpath(ust)) {
        throw DosyaHatasi("cannot create folder " + utf8(ust));
    }
    const QByteArray yerel = QFile::encodeName(dizin);
    // The folder holds the user's lists and history: nobody else reads it.
    if (::mkdir(yerel.constData(), 0700) != 0) {
        const int kod = errno;
        if (kod != EEXIST) throw DosyaHatasi("cannot create folder " + utf8(dizin) + ": " + std::strerror(kod));
    }
    // Whatever was there before is used only when it is ours alone: the
    // folder can come from the environment, and a program running as root
    // must not put its files where somebody else chose.
    const platform::KlasorDurumu durum = platform::klasor_durumu(dizin);
    if (durum == platform::KlasorDurumu::Uygun) return;
    if (durum == platform::KlasorDurumu::KlasorDegil) {
        throw DosyaHatasi("cannot create folder " + utf8(dizin) + ": " + std::strerror(ENOTDIR));
    }
    throw DosyaHatasi("data folder " + utf8(dizin) + " refused: " + platform::durum_metni(durum));
}

Json json_oku(const QString& yol) { return json_dosya::oku(yol).nesne; }

void json_yaz(const QString& yol, const Json& veri) {
    veri_dizinini_hazirla();
    json_dosya::yaz(yol, veri);
}

Json ayarlari_oku() {
    std::lock_guard kilit(ayar_kilidi());
    return json_oku(AYARLAR_DOSYASI());
}

void ayar_yaz(const std::string& anahtar, const Json& deger) {
    std::lock_guard kilit(ayar_kilidi());
    veri_dizinini_hazirla();
    Json ayarlar = json_dosya::yazmak_icin_oku(AYARLAR_DOSYASI());
    ayarlar[anahtar] = deger;
    json_dosya::yaz(AYARLAR_DOSYASI(), ayarlar);
}

bool dogru_mu(const Json& deger) {
    switch (deger.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return false;
        case Json::value_t::boolean:
            return deger.get<bool>();
        case Json::value_t::number_integer:
            return deger.get<std::int64_t>() != 0;
        case Json::value_t::number_unsigned:
            return deger.get<std::uint64_t>() != 0;
        case Json::value_t::number_float:
            return deger.get<double>() != 0.0;
        case Json::value_t::string:
            return !deger.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object:
        case Json::value_t::binary:
            return !deger.empty();
    }
    return false;
}

bool tercih(const std::string& anahtar) {
    // The default is looked up first, so a misspelt key fails at once even
    // when the file happens to hold it.
    const Tercih* tanim = nullptr;
    for (const Tercih& t : VARSAYILAN) {
        if (anahtar == t.anahtar) tanim = &t;
    }
    if (tanim == nullptr) throw std::out_of_range("unknown preference: " + anahtar);
    const Json ayarlar = ayarlari_oku();
    if (auto it = ayarlar.find(anahtar); it != ayarlar.end()) {
        return dogru_mu(*it);
    }
    return tanim->varsayilan;
}

}  // namespace vesk::ayarlar
