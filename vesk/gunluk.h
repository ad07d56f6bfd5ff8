// The program's log: one size-bounded file "gunluk.log" in the data folder,
// named loggers that write to it, and the one place that handles errors
// nothing else caught ("Yakalanmayan hata").
//
// Nothing the user entered or chose (file names, site or program lists) goes
// into the log, and the log never leaves the machine.
//
// Use:
//     static const vesk::gunluk::Gunlukcu gunluk("vesk.arayuz.ana_pencere");
//     gunluk.uyari("Guncelleme kontrolu basarisiz: %s", hata);
//
//     connect(dugme, &QPushButton::clicked, this, vesk::gunluk::korunan([this] { _ac(); }));
//     vesk::gunluk::korumali([&] { pencere.yenile(); });
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace vesk::gunluk {

// A file is rotated before it would reach this size; two older generations
// ("gunluk.log.1", the newer, and "gunluk.log.2") are kept beside it.
inline constexpr qint64 SINIR_BAYT = 524288;
inline constexpr int ESKI_KUSAK = 2;

// Outside text that goes into a log line is cut to this many characters.
inline constexpr qsizetype DIS_METIN_SINIRI = 500;

enum class Seviye { Ayiklama = 10, Bilgi = 20, Uyari = 30, Hata = 40, Kritik = 50 };

// "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL".
const char* seviye_adi(Seviye seviye);

// Full path of "gunluk.log" in the data folder.
const QString& DOSYA();
// The folder that holds the log: the data folder. Neither creates nor checks it.
QString klasor();

// Sets the log up once per process: creates the data folder, opens the file,
// writes the start line "Varnoquill <version> başladı" and installs the
// terminate handler. Later calls do nothing, also after a failed first one.
// When the folder or the file cannot be made, the process runs without a log
// (and without the handler). Never throws.
void kur() noexcept;

// True once kur has opened the log file.
bool acik_mi();

// Outside text made safe for one log line: control characters, line and
// paragraph separators and bidirectional controls become visible escapes
// ("\n", "\r", "\t", "\x1B", "\u202E"), so the text can never start a line of
// its own or disguise one; longer text is cut after en_fazla characters and
// ends in "…" (a negative en_fazla: no limit). Use it wherever a text from outside (a server answer, a
// system error) is put into a message; the loggers apply it to every "%s"
// value themselves.
QString guvenli(QStringView metin, qsizetype en_fazla = DIS_METIN_SINIRI);

// A value for a "%s" of a log message.
class Deger {
public:
    Deger(const QString& metin) : metin_(metin) {}
    Deger(QStringView metin) : metin_(metin.toString()) {}
    Deger(const char* utf8) : metin_(QString::fromUtf8(utf8)) {}
    Deger(const std::string& utf8) : metin_(QString::fromStdString(utf8)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Deger(T sayi) : metin_(QString::number(sayi)) {}
    Deger(double sayi) : metin_(QString::number(sayi)) {}
    Deger(const std::exception& hata) : metin_(QString::fromUtf8(hata.what())) {}
    const QString& metin() const { return metin_; }

private:
    QString metin_;
};

// The message of a record: each "%s" of bicim takes the next value, in
// order, made safe by guvenli; "%%" is a single "%" when values are given. A
// "%s" without a value stays as it is, and values left over are ignored.
QString mesaj_olustur(const QString& bicim, std::initializer_list<Deger> degerler);

// One record as it goes into the file, line end included: the local time of
// zaman_sn (seconds since the epoch) as "YYYY-MM-DD HH:MM:SS,mmm", the level
// name, the logger name, ": " and the message, then each line of ayrinti
// (an error's description) on a line of its own. Every line ends in CR LF
// and is escaped, so no text can add a line of its own.
QByteArray kayit_olustur(double zaman_sn, Seviye seviye, const QString& ad, const QString& mesaj,
                         const QStringList& ayrinti = {});

// The description of an error for the lines under its message: its type and
// text ("std::runtime_error: disk dolu"), as far as they can be told.
QStringList hata_aciklamasi(std::exception_ptr hata);

// A named logger, named after the module that writes ("vesk.gunluk",
// "vesk.arayuz.ana_pencere"). Cheap to make and to copy; safe to use from
// any thread. Records below INFO never reach the file; before kur, or
// without a log, nothing is written at all.
class Gunlukcu {
public:
    explicit Gunlukcu(QString ad) : ad_(std::move(ad)) {}
    const QString& ad() const { return ad_; }

    template <typename... D>
    void ayikla(const QString& bicim, const D&... degerler) const {
        if (etkin_mi(Seviye::Ayiklama)) yaz(Seviye::Ayiklama, bicim, {Deger(degerler)...});
    }
    template <typename... D>
    void bilgi(const QString& bicim, const D&... degerler) const {
        yaz(Seviye::Bilgi, bicim, {Deger(degerler)...});
    }
    template <typename... D>
    void uyari(const QString& bicim, const D&... degerler) const {
        yaz(Seviye::Uyari, bicim, {Deger(degerler)...});
    }
    template <typename... D>
    void hata(const QString& bicim, const D&... degerler) const {
        yaz(Seviye::Hata, bicim, {Deger(degerler)...});
    }
    template <typename... D>
    void kritik(const QString& bicim, const D&... degerler) const {
        yaz(Seviye::Kritik, bicim, {Deger(degerler)...});
    }

    // An ERROR record whose lines after the message describe the error; by
    // default the one being handled (call it inside a catch block).
    void istisna(const QString& mesaj, std::exception_ptr hata = std::current_exception()) const;

    // Whether a record of this level would be written at all.
    static bool etkin_mi(Seviye seviye);

    void yaz(Seviye seviye, const QString& bicim, std::initializer_list<Deger> degerler,
             const QStringList& ayrinti = {}) const;

private:
    QString ad_;
};

// The rotating file behind the log. Not synchronised: the module writes
// through one instance under its own lock.
class DonerDosya {
public:
    explicit DonerDosya(QString yol, qint64 sinir = SINIR_BAYT, int eski_kusak = ESKI_KUSAK);
    ~DonerDosya();
    DonerDosya(const DonerDosya&) = delete;
    DonerDosya& operator=(const DonerDosya&) = delete;

    // Opens (creating when needed) the file for appending; DosyaHatasi.
    void ac();
    // Appends one record (line end included). Before it, when the file is
    // not empty and its size plus the record would reach the limit, the
    // generations move up by one and a new, empty file is started; a record
    // larger than the limit still goes whole into an empty file. When
    // another process has rotated or removed the file meanwhile, the file
    // under the name is opened again first. DosyaHatasi when writing or
    // rotating fails; a record that could not be rotated for is still
    // appended to the current file.
    void yaz(const QByteArray& kayit);

private:
    void dondur();
    void tam_yaz(const QByteArray& kayit);

    QString yol_;
    qint64 sinir_;
    int eski_kusak_;
    int fd_ = -1;
};

// --- Uncaught errors ----------------------------------------------------------

// The handler of errors that nothing else caught: one ERROR record
// "Yakalanmayan hata" from the logger "vesk.gunluk" with the error's
// description, then the same on the error stream. main calls it from its
// last catch (and then exits with 1); korumali calls it for the event loop.
void kanca(std::exception_ptr hata) noexcept;

// Makes std::terminate log "Yakalanmayan hata" (with the call trace) before
// the standard handler reports the error and aborts. kur calls it once the
// log is open.
void sonlanma_kancasini_kur();

// Runs islem; an exception that leaves it goes to kanca and does not go
// further, so the event loop and the program run on. Every slot, event
// handler, timer and worker callback that can throw runs through this (or
// korunan). Returns whether islem ended without an exception.
template <typename F>
bool korumali(F&& islem) noexcept {
    try {
        std::invoke(std::forward<F>(islem));
        return true;
    } catch (...) {
        kanca(std::current_exception());
        return false;
    }
}

// islem wrapped for a signal connection or a callback: the wrapper takes
// whatever arguments islem takes and runs it through korumali.
template <typename F>
auto korunan(F islem) {
    return [islem = std::move(islem)](auto&&... argumanlar) mutable noexcept {
        korumali([&] { std::invoke(islem, std::forward<decltype(argumanlar)>(argumanlar)...); });
    };
}

// For tests only: closes the log and forgets that kur ran, so a test can set
// the log up afresh in a data folder of its own.
void test_icin_sifirla();

}  // namespace vesk::gunluk
