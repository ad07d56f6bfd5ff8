#include "vesk/gunluk.h"

#include "vesk/ayarlar.h"
#include "vesk/json_dosya.h"
#include "vesk/saat.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace vesk::gunluk {

namespace {

// Functions, not globals: a record may be written before this file's
// statics are made or after they are gone.
QString gunlukcu_adi() { return QStringLiteral("vesk.gunluk"); }
QString yakalanmayan() { return QStringLiteral("Yakalanmayan hata"); }

// A line of an error's description is cut here, and a description keeps at
// most this many lines: a runaway text cannot fill the log on its own.
constexpr qsizetype AYRINTI_SATIR_SINIRI = 2000;
constexpr qsizetype AYRINTI_SATIR_SAYISI = 64;

struct Durum {
    std::mutex kilit;
    bool kuruldu = false;
    std::unique_ptr<DonerDosya> yazici;
    std::atomic<bool> acik{false};
};

// Never destroyed: threads and static destructors may still log while the
// process ends.
Durum& durum() {
    static Durum* d = new Durum;
    return *d;
}

void hata_akisina(const std::string& satir) {
    std::string metin = satir;
    metin += '\n';
    std::fputs(metin.c_str(), stderr);
    std::fflush(stderr);
}

std::string sistem_hatasi(const char* ne, const QString& yol, int kod) {
    return std::string(ne) + " " + utf8(yol) + ": " + std::strerror(kod);
}

bool kacislanmali(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)      // C0, DEL, C1 (NEL among them)
           || c == 0x2028 || c == 0x2029              // line and paragraph separators
           || c == 0x061C || c == 0x200E || c == 0x200F  // bidirectional marks
           || (c >= 0x202A && c <= 0x202E)            // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)            // isolates
           || (c >= 0xD800 && c <= 0xDFFF);           // an unpaired surrogate
}

QString onaltilik(char32_t deger, int hane) {
    return QString::number(static_cast<uint>(deger), 16).toUpper().rightJustified(hane, u'0');
}

void kacisli_ekle(QString& cikti, char32_t c) {
    switch (c) {
        case U'\n':
            cikti += QLatin1String("\\n");
            return;
        case U'\r':
            cikti += QLatin1String("\\r");
            return;
        case U'\t':
            cikti += QLatin1String("\\t");
            return;
        default:
            break;
    }
    if (c <= 0xFF) {
        cikti += QLatin1String("\\x") + onaltilik(c, 2);
    } else {
        cikti += QLatin1String("\\u") + onaltilik(c, 4);
    }
}

// Escapes; sinir < 0: no length limit. A character is a code point, so a
// cut never splits a surrogate pair.
QString kacisla(QStringView metin, qsizetype sinir) {
    QString cikti;
    cikti.reserve(metin.size());
    qsizetype sayi = 0;
    for (qsizetype i = 0; i < metin.size(); ++i) {
        if (sinir >= 0 && sayi == sinir) {
            cikti += QChar(0x2026);
            break;
        }
        ++sayi;
        const QChar k = metin[i];
        if (k.isHighSurrogate() && i + 1 < metin.size() && metin[i + 1].isLowSurrogate()) {
            cikti += k;
            cikti += metin[++i];
        } else if (kacislanmali(k.unicode())) {
            kacisli_ekle(cikti, k.unicode());
        } else {
            cikti += k;
        }
    }
    return cikti;
}

QString tur_adi(const std::type_info& tur) {
    int durum_kodu = 0;
    char* ad = abi::__cxa_demangle(tur.name(), nullptr, nullptr, &durum_kodu);
    QString sonuc = QString::fromUtf8(durum_kodu == 0 && ad != nullptr ? ad : tur.name());
    std::free(ad);
    return sonuc;
}

// The call trace at this point, for the terminate handler: there the stack
// of the throw is still in place, because nothing caught the error.
QStringList cagri_izi() {
    void* adresler[48];
    const int n = ::backtrace(adresler, 48);
    QStringList satirlar;
    if (n <= 0) return satirlar;
    char** adlar = ::backtrace_symbols(adresler, n);
    if (adlar == nullptr) return satirlar;
    satirlar << QStringLiteral("Cagri izi:");
    for (int i = 0; i < n; ++i) {
        satirlar << QStringLiteral("  #%1 %2").arg(i).arg(QString::fromLocal8Bit(adlar[i]));
    }
    std::free(adlar);
    return satirlar;
}

// Writes one record under the module's lock. sinirli: wait for the lock at
// most a moment (the terminate handler may run on a thread that holds it).
void kayit_yaz(Seviye seviye, const QString& ad, const QString& mesaj, const QStringList& ayrinti,
               bool sinirli = false) {
    Durum& d = durum();
    if (!d.acik.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> kilit(d.kilit, std::defer_lock);
    if (sinirli) {
        for (int deneme = 0; !kilit.try_lock(); ++deneme) {
            if (deneme == 100) return;  // about a second: give up the record, not the abort
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else {
        kilit.lock();
    }
    if (!d.yazici) return;
    const QByteArray kayit = kayit_olustur(sistem_saati().simdi(), seviye, ad, mesaj, ayrinti);
    try {
        d.yazici->yaz(kayit);
    } catch (const std::exception& h) {
        hata_akisina(std::string("Gunluk yazilamadi: ") + h.what());
    }
}

[[noreturn]] void sonlanma_isleyicisi() noexcept {
    static std::atomic_flag girildi = ATOMIC_FLAG_INIT;
    if (!girildi.test_and_set()) {
        try {
            QStringList ayrinti = hata_aciklamasi(std::current_exception());
            ayrinti += cagri_izi();
            kayit_yaz(Seviye::Hata, gunlukcu_adi(), yakalanmayan(), ayrinti, /*sinirli=*/true);
        } catch (...) {
        }
    }
#if defined(__GLIBCXX__)
    // The standard handling: it names the error on the error stream and aborts.
    __gnu_cxx::__verbose_terminate_handler();
#endif
    std::abort();
}

}  // namespace

const char* seviye_adi(Seviye seviye) {
    switch (seviye) {
        case Seviye::Ayiklama:
            return "DEBUG";
        case Seviye::Bilgi:
            return "INFO";
        case Seviye::Uyari:
            return "WARNING";
        case Seviye::Hata:
            return "ERROR";
        case Seviye::Kritik:
            return "CRITICAL";
    }
    return "?";
}

const QString& DOSYA() {
    static const QString yol = ayarlar::VERI_DIZINI() + QStringLiteral("/gunluk.log");
    return yol;
}

QString klasor() { return ayarlar::VERI_DIZINI(); }

QString guvenli(QStringView metin, qsizetype en_fazla) { return kacisla(metin, en_fazla); }

QString mesaj_olustur(const QString& bicim, std::initializer_list<Deger> degerler) {
    if (degerler.size() == 0) return bicim;
    QString sonuc;
    sonuc.reserve(bicim.size() + 32);
    auto siradaki = degerler.begin();
    for (qsizetype i = 0; i < bicim.size(); ++i) {
        const QChar k = bicim[i];
        if (k == u'%' && i + 1 < bicim.size()) {
            const QChar sonraki = bicim[i + 1];
            if (sonraki == u'%') {
                sonuc += u'%';
                ++i;
                continue;
            }
            if (sonraki == u's' && siradaki != degerler.end()) {
                sonuc += guvenli(siradaki->metin());
                ++siradaki;
                ++i;
                continue;
            }
        }
        sonuc += k;
    }
    return sonuc;
}

QByteArray kayit_olustur(double zaman_sn, Seviye seviye, const QString& ad, const QString& mesaj,
                         const QStringList& ayrinti) {
    // Whole microseconds first, so that 0.045 s does not come out as 44 ms
    // through the binary fraction; then seconds and milliseconds.
    long long mikro = 0;
    if (std::isfinite(zaman_sn) && std::fabs(zaman_sn) < 9.0e12) mikro = std::llround(zaman_sn * 1e6);
    long long saniye_sayisi = mikro / 1000000;
    long long kalan = mikro % 1000000;
    if (kalan < 0) {
        kalan += 1000000;
        --saniye_sayisi;
    }
    const int ms = static_cast<int>(kalan / 1000);
    const std::time_t saniye = static_cast<std::time_t>(saniye_sayisi);
    std::tm yerel{};
    ::localtime_r(&saniye, &yerel);
    char damga[64];
    std::snprintf(damga, sizeof damga, "%04d-%02d-%02d %02d:%02d:%02d,%03d", yerel.tm_year + 1900,
                  yerel.tm_mon + 1, yerel.tm_mday, yerel.tm_hour, yerel.tm_min, yerel.tm_sec, ms);

    QString metin = QString::fromLatin1(damga);
    metin += u' ';
    metin += QLatin1String(seviye_adi(seviye));
    metin += u' ';
    metin += kacisla(ad, -1);
    metin += QLatin1String(": ");
    metin += kacisla(mesaj, -1);
    metin += QLatin1String("\r\n");
    qsizetype satir = 0;
    for (const QString& s : ayrinti) {
        if (satir++ == AYRINTI_SATIR_SAYISI) {
            metin += QChar(0x2026);
            metin += QLatin1String("\r\n");
            break;
        }
        metin += kacisla(s, AYRINTI_SATIR_SINIRI);
        metin += QLatin1String("\r\n");
    }
    return metin.toUtf8();
}

QStringList hata_aciklamasi(std::exception_ptr hata) {
    if (!hata) return {QStringLiteral("std::terminate (no active exception)")};
    try {
        std::rethrow_exception(hata);
    } catch (const std::exception& h) {
        return {tur_adi(typeid(h)) + QLatin1String(": ") + QString::fromUtf8(h.what())};
    } catch (...) {
        const std::type_info* tur = abi::__cxa_current_exception_type();
        return {tur != nullptr ? tur_adi(*tur) : QStringLiteral("unknown exception")};
    }
}

// --- Loggers ------------------------------------------------------------------

bool Gunlukcu::etkin_mi(Seviye seviye) {
    // The root of all loggers stands at INFO.
    return static_cast<int>(seviye) >= static_cast<int>(Seviye::Bilgi);
}

void Gunlukcu::yaz(Seviye seviye, const QString& bicim, std::initializer_list<Deger> degerler,
                   const QStringList& ayrinti) const {
    if (!etkin_mi(seviye) || !durum().acik.load(std::memory_order_acquire)) return;
    kayit_yaz(seviye, ad_, mesaj_olustur(bicim, degerler), ayrinti);
}

void Gunlukcu::istisna(const QString& mesaj, std::exception_ptr hata) const {
    if (!durum().acik.load(std::memory_order_acquire)) return;
    kayit_yaz(Seviye::Hata, ad_, mesaj, hata_aciklamasi(hata));
}

bool acik_mi() { return durum().acik.load(std::memory_order_acquire); }

// --- Set-up -------------------------------------------------------------------

void kur() noexcept {
    Durum& d = durum();
    {
        std::lock_guard kilit(d.kilit);
        if (d.kuruldu) return;
        d.kuruldu = true;  // before the attempt: a failed set-up is not retried
        try {
            ayarlar::veri_dizinini_hazirla();
            auto yazici = std::make_unique<DonerDosya>(DOSYA());
            yazici->ac();
            d.yazici = std::move(yazici);
            d.acik.store(true, std::memory_order_release);
        } catch (...) {
            return;
        }
    }
    try {
        Gunlukcu(gunlukcu_adi()).bilgi(QStringLiteral("Varnoquill %s başladı"), vesk::SURUM);
        sonlanma_kancasini_kur();
    } catch (...) {
    }
}

void sonlanma_kancasini_kur() { std::set_terminate(sonlanma_isleyicisi); }

void kanca(std::exception_ptr hata) noexcept {
    try {
        const QStringList ayrinti = hata_aciklamasi(hata);
        kayit_yaz(Seviye::Hata, gunlukcu_adi(), yakalanmayan(), ayrinti);
        // The default handling: the error named on the error stream.
        std::string metin = utf8(yakalanmayan());
        for (const QString& satir : ayrinti) {
            metin += '\n';
            metin += utf8(satir);
        }
        hata_akisina(metin);
    } catch (...) {
        std::fputs("Yakalanmayan hata\n", stderr);
    }
}

void test_icin_sifirla() {
    Durum& d = durum();
    std::lock_guard kilit(d.kilit);
    d.acik.store(false, std::memory_order_release);
    d.yazici.reset();
    d.kuruldu = false;
}

// --- Rotating file --------------------------------------------------------------

DonerDosya::DonerDosya(QString yol, qint64 sinir, int eski_kusak)
    : yol_(std::move(yol)), sinir_(sinir), eski_kusak_(eski_kusak < 0 ? 0 : eski_kusak) {}

DonerDosya::~DonerDosya() {
    if (fd_ >= 0) ::close(fd_);
}

void DonerDosya::ac() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const QByteArray yerel = QFile::encodeName(yol_);
    // Non-blocking only so that a pipe planted under the name cannot hang
    // the start; a regular file is written the same either way.
    const int fd = ::open(yerel.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          0600);
    if (fd < 0) throw DosyaHatasi(sistem_hatasi("cannot open", yol_, errno));
    struct stat bilgi {};
    if (::fstat(fd, &bilgi) != 0 || !S_ISREG(bilgi.st_mode)) {
        ::close(fd);
        throw DosyaHatasi("not a regular file: " + utf8(yol_));
    }
    fd_ = fd;
}

void DonerDosya::yaz(const QByteArray& kayit) {
    // A second copy of the program writes to the same file; when it rotated
    // (or the file was removed), continue in the file that now has the name.
    bool ayni = false;
    if (fd_ >= 0) {
        struct stat acik {}, adli {};
        ayni = ::fstat(fd_, &acik) == 0 && ::stat(QFile::encodeName(yol_).constData(), &adli) == 0 &&
               acik.st_dev == adli.st_dev && acik.st_ino == adli.st_ino;
    }
    if (!ayni) ac();

    struct stat bilgi {};
    if (::fstat(fd_, &bilgi) != 0) throw DosyaHatasi(sistem_hatasi("cannot inspect", yol_, errno));
    std::optional<std::string> donme_hatasi;
    if (bilgi.st_size > 0 && bilgi.st_size + kayit.size() >= sinir_) {
        try {
            dondur();
        } catch (const DosyaHatasi& h) {
            donme_hatasi = h.what();
            if (fd_ < 0) throw;
        }
    }
    tam_yaz(kayit);
    if (donme_hatasi) throw DosyaHatasi(*donme_hatasi);
}

void DonerDosya::dondur() {
    const auto kusak = [this](int no) { return QFile::encodeName(yol_ + u'.' + QString::number(no)); };
    if (eski_kusak_ == 0) {
        if (::ftruncate(fd_, 0) != 0) throw DosyaHatasi(sistem_hatasi("cannot truncate", yol_, errno));
        return;
    }
    // Oldest first, so that no generation is overwritten before it moved on;
    // renaming onto the oldest one drops it.
    for (int no = eski_kusak_ - 1; no >= 1; --no) {
        if (::rename(kusak(no).constData(), kusak(no + 1).constData()) != 0 && errno != ENOENT) {
            throw DosyaHatasi(sistem_hatasi("cannot rotate", yol_ + u'.' + QString::number(no), errno));
        }
    }
    if (::rename(QFile::encodeName(yol_).constData(), kusak(1).constData()) != 0) {
        throw DosyaHatasi(sistem_hatasi("cannot rotate", yol_, errno));
    }
    ::close(fd_);
    fd_ = -1;
    ac();
}

void DonerDosya::tam_yaz(const QByteArray& kayit) {
    qsizetype yazilan = 0;
    while (yazilan < kayit.size()) {
        const ssize_t n = ::write(fd_, kayit.constData() + yazilan, static_cast<size_t>(kayit.size() - yazilan));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw DosyaHatasi(sistem_hatasi("cannot write", yol_, errno));
        }
        yazilan += n;
    }
}

}  // namespace vesk::gunluk
