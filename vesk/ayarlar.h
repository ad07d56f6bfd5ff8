// Product constants, the data folder with its JSON files, and the settings
// store "ayarlar.json".
#pragma once

#include "vesk/json_dosya.h"
#include "vesk/surum.h"
#include "vesk/yapilandirma.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vesk::ayarlar {

// --- Product, version and the maker's addresses ----------------------------
inline constexpr const char UYGULAMA_ADI[] = "Varnoquill";
using vesk::SURUM;
inline constexpr const char* SIRKET = yapilandirma::SIRKET;
inline constexpr const char* DESTEK_EPOSTA = yapilandirma::DESTEK_EPOSTA;
inline constexpr const char* SITE_ADRESI = yapilandirma::SITE_ADRESI;
inline constexpr const char* GIZLILIK_ADRESI = yapilandirma::GIZLILIK_ADRESI;
inline constexpr const char* UCUNCU_TARAF_ADRESI = yapilandirma::UCUNCU_TARAF_ADRESI;
// Empty when the build has no update address: then no update check runs.
inline constexpr const char* GUNCELLEME_ADRESI = yapilandirma::GUNCELLEME_ADRESI;
inline constexpr bool guncelleme_adresi_var_mi() { return GUNCELLEME_ADRESI[0] != '\0'; }
inline constexpr int GUNCELLEME_ARALIK_SN = 86400;

inline constexpr const char GOREV_ADI[] = "Varnoquill Otomatik Baslat";

// --- Session lengths, breaks and intervals ---------------------------------
inline constexpr int HAZIR_SURELER_DK[] = {25, 50, 120};
inline constexpr int VARSAYILAN_SURE_DK = 50;
inline constexpr int EN_UZUN_SURE_DK = 720;
inline constexpr int MOLA_SN = 300;
inline constexpr int POMODORO_VESK_SN = 1500;
inline constexpr int POMODORO_MOLA_SN = 300;
inline constexpr int POMODORO_VARSAYILAN_DONGU = 4;
inline constexpr double TARAMA_SN = 0.5;
inline constexpr int GUNCELLEME_MS = 500;
inline constexpr int DENEME_ARALIGI_SN = 10;
inline constexpr double AKIS_BEKLETME_SN = 5.0;
inline constexpr int BILDIRIM_ARALIGI_SN = 30;

// --- Program and site sets --------------------------------------------------
// Functions rather than globals, so that no static initialiser elsewhere can
// see them half-built. The program names are those of the system the build
// runs on (vesk/platform/surec_adlari.h).
const QSet<QString>& TARAYICI_SURECLERI();
const QSet<QString>& KORUNAN_SURECLER();
const QStringList& TEMEL_IZINLER();

// Whether a program key may never be blocked: a member of KORUNAN_SURECLER,
// a name of a protected family (on Linux every "systemd-..."), or the name
// of our own executable. Letter case does not matter. The program blocker
// leaves these out, and the set-up screen refuses to list them.
bool korunan_mu(const QString& ad);

struct HazirListe {
    QString kategori;      // "sosyal", "video", "oyun", "sohbet"
    QStringList siteler;
    QStringList programlar;
};
// The ready-made lists in their fixed order.
const std::vector<HazirListe>& HAZIR_LISTELER();

// The program key: last component of a path or name, fully lower-cased.
QString surec_adi(const QString& exe_yolu_ya_da_ad);

// --- Data folder and files --------------------------------------------------
// Fixed at first use: $ProgramData when it is an absolute path, else /var/lib
// for root, else the user's data folder ($XDG_DATA_HOME when absolute, or
// ~/.local/share); "Varnoquill" inside.
const QString& VERI_DIZINI();
// The rule behind VERI_DIZINI, from the environment values it reads (nullptr:
// the variable is not set).
QString veri_dizini_sec(const char* program_data, bool kok_kullanici, const char* xdg_data_home,
                        const char* ev);
const QString& AYARLAR_DOSYASI();
const QString& OTURUM_DOSYASI();
const QString& GECMIS_DOSYASI();

// Creates the data folder (private to its owner) and missing parents.
// Throws DosyaHatasi when it cannot, and when the folder already there is not
// ours alone: a link, another user's folder, or one that others may write to.
void veri_dizinini_hazirla();

// The object stored at yol, or {} when missing, unreadable or not an object.
Json json_oku(const QString& yol);
// Atomic write after ensuring the data folder; throws DosyaHatasi.
void json_yaz(const QString& yol, const Json& veri);

// --- Settings store ---------------------------------------------------------
// The settings object, read anew on every call.
Json ayarlari_oku();
// Sets one key and keeps all others (a new key goes last). A broken settings
// file is moved aside to "ayarlar.json.bozuk" first (a numbered name when
// older copies are there, never over one); one that exists but cannot be
// read makes the write fail instead of losing its keys.
void ayar_yaz(const std::string& anahtar, const Json& deger);

// The user's on/off preferences and their defaults, in this order; the
// settings window edits them, the main window reads them through tercih.
struct Tercih {
    const char* anahtar;
    bool varsayilan;
};
inline constexpr Tercih VARSAYILAN[] = {
    {"bildirim_acik", true},    // tray balloons for blocked programs and sites
    {"ozet_acik", true},        // the summary window after a session
    {"guncelleme_acik", false}, // the automatic update check, at most once a day
};

// A preference in effect: the truth value of the stored value, or the
// default when the key is absent (a stored null is off, not the default).
// Reads the settings anew. A key that is not in VARSAYILAN is a mistake of
// the caller and throws std::out_of_range, whatever the file holds.
bool tercih(const std::string& anahtar);

// Truth value of a JSON value as our files have always used it: false, null,
// 0, 0.0, "", [] and {} are false; everything else is true.
bool dogru_mu(const Json& deger);

}  // namespace vesk::ayarlar
