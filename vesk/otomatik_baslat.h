// The start-at-logon task: one task of the system's task scheduler, named
// GOREV_ADI, that starts this executable with "--arka-plan" when the user
// logs on, at the highest run level (so the elevated program starts without
// an elevation prompt). The scheduler's tool "schtasks" does the work;
// whether a run worked is judged by its exit code alone, never by its text.
//
// Each operation blocks its thread while the tool runs, at most ZAMAN_ASIMI_SN
// per run, so the windows call them on the background worker; the entry point
// calls them directly.
#pragma once

#include "vesk/platform/surecler.h"

#include <QString>
#include <QStringList>

namespace vesk::otomatik_baslat {

// A tool run that takes longer is ended and counts as failed.
inline constexpr double ZAMAN_ASIMI_SN = 20.0;

// What a query found out about the task.
enum class Durum {
    Acik,        // the task exists
    Kapali,      // the tool ran and found no such task
    Bilinmiyor,  // the tool could not be run, timed out or failed otherwise:
                 // the task may or may not exist
};

// Result pair of ac and kapat: a success flag and a message translated with
// D in the language active at the call.
struct Sonuc {
    bool basarili = false;
    QString mesaj;
};

// Outcome of one tool run.
struct AracCiktisi {
    int cikis_kodu = 1;
    // Standard output followed directly by standard error; for a run that
    // could not happen, the description of why.
    QString metin;
    // False when the tool could not be started or was ended at its time-out.
    bool calisti = false;
};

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

// The command the task runs: the executable's full path in double quotes,
// one blank, "--arka-plan".
QString _baslatma_komutu();
QString _baslatma_komutu(const QString& yurutulebilir);

// Whether the task exists (one query run). Exit code 0 means it does, 1 that
// the tool found none; anything else is Bilinmiyor.
Durum acik_mi(platform::SurecHizmeti& surecler = platform::surec_hizmeti());
// The same, keeping the query's outcome in cikti (why it could not tell).
Durum acik_mi(AracCiktisi& cikti, platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// Creates the task, replacing one of the same name, so that it runs the
// current executable path (one run): "baslangic.acildi", else
// "baslangic.olusturulamadi" with the tool's text as "ayrinti".
Sonuc ac(platform::SurecHizmeti& surecler = platform::surec_hizmeti());

// Removes the task: a query, then a delete only when the task exists.
// "baslangic.zaten_kapali" when there is none, "baslangic.kapatildi" once
// deleted; "baslangic.silinemedi" with the tool's text as "ayrinti" when the
// delete fails or the query could not tell, so that a task nobody could see
// is never reported as gone.
Sonuc kapat(platform::SurecHizmeti& surecler = platform::surec_hizmeti());

}  // namespace vesk::otomatik_baslat
