// Starting the program when the user signs in.
//
// On Windows: one task of the system's task scheduler, named GOREV_ADI, that
// starts this executable with "--arka-plan" when the user logs on, at the
// highest run level (so the elevated program starts without an elevation
// prompt). The scheduler's tool "schtasks" does the work; whether a run
// worked is judged by its exit code alone, never by its text.
//
// Elsewhere: the desktop's autostart entry of platform/acilis_girdisi, whose
// command is the same. No scheduler tool is composed or run there. Run as
// the administrator, an entry would land in the administrator's own folder
// and never start at the user's sign-in: the operations refuse and say so.
//
// Each operation blocks its thread while it works (on Windows at most
// ZAMAN_ASIMI_SN per tool run), so the windows call them on the background
// worker; the entry point calls them directly.
#pragma once

#include "vesk/platform/surecler.h"
#include "vesk/platform/yonetici.h"

#include <QString>
#include <QStringList>

namespace vesk::otomatik_baslat {

// A tool run that takes longer is ended and counts as failed.
inline constexpr double ZAMAN_ASIMI_SN = 20.0;

// What a query found out about the task.
enum class Durum {
    Acik,        // the task (or our entry) exists
    Kapali,      // there is none of ours; a file of the same name that is
                 // not ours counts as none
    Bilinmiyor,  // the tool could not be run, timed out or failed otherwise,
                 // or the entry could not be looked at: it may or may not exist
};

// Result pair of ac and kapat: a success flag and a message translated with
// D in the language active at the call.
struct Sonuc {
    bool basarili = false;
    QString mesaj;
};

// Outcome of one tool run; where no tool runs, of one look at the entry.
struct AracCiktisi {
    int cikis_kodu = 1;
    // Standard output followed directly by standard error; for a run that
    // could not happen, the description of why (translated where no tool
    // runs).
    QString metin;
    // False when the tool could not be started or was ended at its time-out.
    bool calisti = false;
};

#ifdef _WIN32
// Full path of the task tool: the file in the system folder, never found
// through the search path, because the program runs with raised rights.
// Empty when this system has no such folder (then every run fails).
QString arac_yolu();
// The rule behind arac_yolu, from the system folder it is given ($SystemRoot
// here; nullptr or empty: none): "<folder>/System32/schtasks.exe" for a full
// path, else empty.
QString arac_yolu_sec(const char* sistem_klasoru);

// Runs the tool with these arguments after "schtasks" (the name it is given
// as its first argument), from arac_yolu, with a time-out of ZAMAN_ASIMI_SN.
// Never throws for a tool failure.
AracCiktisi _schtasks(const QStringList& argumanlar, platform::SurecHizmeti& surecler = platform::surec_hizmeti());
#endif

// The command the task runs: the executable's full path in double quotes,
// one blank, "--arka-plan".
QString _baslatma_komutu();
QString _baslatma_komutu(const QString& yurutulebilir);

// Whether the task exists (one query run). Exit code 0 means it does, 1 that
// the tool found none; anything else is Bilinmiyor. Elsewhere: whether our
// entry is there; Bilinmiyor when it cannot be looked at, and always as the
// administrator.
//
// yonetici: whether the program runs as the administrator (it is asked once
// by the caller, so that a window can be tested with a check of its own).
Durum acik_mi(platform::SurecHizmeti& surecler = platform::surec_hizmeti(), bool yonetici = platform::yonetici_mi());
// The same, keeping the query's outcome in cikti (why it could not tell).
Durum acik_mi(AracCiktisi& cikti, platform::SurecHizmeti& surecler = platform::surec_hizmeti(),
              bool yonetici = platform::yonetici_mi());

// Creates the task, replacing one of the same name, so that it runs the
// current executable path (one run): "baslangic.acildi", else
// "baslangic.olusturulamadi" with the tool's text as "ayrinti". Elsewhere an
// entry of ours is replaced, one that is not ours never: that fails with
// why as "ayrinti". As the administrator there: yonetici_metni, nothing done.
Sonuc ac(platform::SurecHizmeti& surecler = platform::surec_hizmeti(), bool yonetici = platform::yonetici_mi());

// Removes the task: a query, then a delete only when the task exists.
// "baslangic.zaten_kapali" when there is none, "baslangic.kapatildi" once
// deleted; "baslangic.silinemedi" with the tool's text as "ayrinti" when the
// delete fails or the query could not tell, so that a task nobody could see
// is never reported as gone. Elsewhere a file of the same name that is not
// ours is left as it is and the removal fails, saying why.
Sonuc kapat(platform::SurecHizmeti& surecler = platform::surec_hizmeti(), bool yonetici = platform::yonetici_mi());

// Whether starting at sign-in can be offered at all on this run: not on
// Linux while the program runs as the administrator. Then yonetici_metni
// says why, translated.
bool kullanilabilir_mi(bool yonetici = platform::yonetici_mi());
QString yonetici_metni();

}  // namespace vesk::otomatik_baslat
