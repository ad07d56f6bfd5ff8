#include "vesk/json_dosya.h"

#include "vesk/platform/linux/tanimlayici.h"

#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vesk {

std::string utf8(const QString& metin) { return metin.toStdString(); }
QString metin(const std::string& utf8_metin) { return QString::fromStdString(utf8_metin); }

namespace json_dosya {

namespace {

using platform::linux_dosya::Tanimlayici;
using platform::linux_dosya::tamamini_yaz;

std::string yerel_yol(const QString& yol) { return QFile::encodeName(yol).toStdString(); }

std::string sistem_hatasi(const char* ne, const QString& yol, int kod) {
    return std::string(ne) + " " + utf8(yol) + ": " + std::strerror(kod);
}

// Walks the value with a stack of its own, so that no value, however deep,
// takes the call stack with it; the dump that follows recurses only as deep
// as this allowed.
void yazilabilir_mi_denetle(const Json& kok) {
    std::vector<std::pair<const Json*, int>> yigin{{&kok, 1}};
    while (!yigin.empty()) {
        const auto [deger, derinlik] = yigin.back();
        yigin.pop_back();
        if (deger->is_number_float()) {
            if (!std::isfinite(deger->get<double>())) {
                throw DosyaHatasi("JSON cannot hold NaN or infinity");
            }
        } else if (deger->is_structured()) {
            if (derinlik > EN_DERIN) {
                throw DosyaHatasi("JSON nested deeper than " + std::to_string(EN_DERIN) + " levels");
            }
            for (const auto& oge : *deger) yigin.emplace_back(&oge, derinlik + 1);
        }
    }
}

// Goes through the content once without building anything, only to see how
// deep it nests: the library's own parser keeps its place without
// recursing, but the value it builds would be copied and dumped
// recursively later on. Stops at the first level too many.
class DerinlikSayaci {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool key(Json::string_t&) { return true; }
    bool start_object(std::size_t) { return ++derinlik_ <= EN_DERIN; }
    bool start_array(std::size_t) { return ++derinlik_ <= EN_DERIN; }
    bool end_object() { return --derinlik_ >= 0; }
    bool end_array() { return --derinlik_ >= 0; }
    template <class Hata>
    bool parse_error(std::size_t, const std::string&, const Hata&) {
        return false;
    }

private:
    int derinlik_ = 0;
};

bool derinlik_uygun_mu(const std::string& icerik) {
    DerinlikSayaci sayac;
    try {
        return Json::sax_parse(icerik, &sayac, Json::input_format_t::json, /*strict=*/true);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

Okuma coz(const std::string& icerik) {
    Okuma sonuc;
    sonuc.durum = Durum::Bozuk;
    // The JSON library would skip a byte-order mark; our files never carry one.
    if (icerik.size() >= 3 && static_cast<unsigned char>(icerik[0]) == 0xEF &&
        static_cast<unsigned char>(icerik[1]) == 0xBB && static_cast<unsigned char>(icerik[2]) == 0xBF) {
        return sonuc;
    }
    if (!derinlik_uygun_mu(icerik)) return sonuc;
    Json deger = Json::parse(icerik, nullptr, /*allow_exceptions=*/false);
    if (deger.is_discarded() || !deger.is_object()) {
        return sonuc;
    }
    sonuc.durum = Durum::Tamam;
    sonuc.nesne = std::move(deger);
    return sonuc;
}

Okuma oku(const QString& yol) {
    Okuma sonuc;
    const std::string y = yerel_yol(yol);
    // A pipe would hold the open (and a read) until a writer comes, and a
    // device may never end: only a regular file is opened for reading. The
    // look before opening keeps the open itself from waiting; the look after
    // it catches a swap in between, and the open does not wait either way.
    struct stat bilgi {};
    if (::stat(y.c_str(), &bilgi) != 0) {
        sonuc.durum = (errno == ENOENT || errno == ENOTDIR) ? Durum::Yok : Durum::Okunamadi;
        return sonuc;
    }
    const auto duzenli_degil = [&sonuc](const struct stat& b) {
        // A folder cannot be moved aside as if it were a broken file of
        // ours, and nothing can be written over it either.
        sonuc.durum = S_ISDIR(b.st_mode) ? Durum::Okunamadi : Durum::Bozuk;
        return sonuc;
    };
    if (!S_ISREG(bilgi.st_mode)) return duzenli_degil(bilgi);
    Tanimlayici dosya(::open(y.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (dosya.fd() < 0) {
        sonuc.durum = (errno == ENOENT || errno == ENOTDIR) ? Durum::Yok : Durum::Okunamadi;
        return sonuc;
    }
    if (::fstat(dosya.fd(), &bilgi) != 0) {
        sonuc.durum = Durum::Okunamadi;
        return sonuc;
    }
    if (!S_ISREG(bilgi.st_mode)) return duzenli_degil(bilgi);
    std::string icerik;
    char tampon[16384];
    for (;;) {
        const ssize_t n = ::read(dosya.fd(), tampon, sizeof tampon);
        if (n < 0) {
            if (errno == EINTR) continue;
            sonuc.durum = Durum::Okunamadi;
            return sonuc;
        }
        if (n == 0) break;
        icerik.append(tampon, static_cast<size_t>(n));
    }
    return coz(icerik);
}

std::string bicimle(const Json& veri) {
    yazilabilir_mi_denetle(veri);
    std::string metin;
    try {
        metin = veri.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& h) {
        throw DosyaHatasi(std::string("JSON cannot be written: ") + h.what());
    }
    // Texts never hold a raw line feed (it is escaped), so every one in the
    // output is a line end.
    std::string sonuc;
    sonuc.reserve(metin.size() + metin.size() / 16);
    for (const char c : metin) {
        if (c == '\n') sonuc += '\r';
        sonuc += c;
    }
    return sonuc;
}

void yaz(const QString& yol, const Json& veri) {
    const std::string icerik = bicimle(veri);
    const std::string hedef = yerel_yol(yol);
    const std::string gecici = hedef + ".yeni";

    // A leftover from an interrupted write is replaced; unlink removes a link
    // itself, never what it points to.
    if (::unlink(gecici.c_str()) != 0 && errno != ENOENT) {
        throw DosyaHatasi(sistem_hatasi("cannot remove", yol + ".yeni", errno));
    }
    Tanimlayici dosya(::open(gecici.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (dosya.fd() < 0) {
        throw DosyaHatasi(sistem_hatasi("cannot create", yol + ".yeni", errno));
    }
    auto vazgec = [&](const char* ne) {
        const int kod = errno;
        ::close(dosya.birak());
        ::unlink(gecici.c_str());
        throw DosyaHatasi(sistem_hatasi(ne, yol + ".yeni", kod));
    };
    if (!tamamini_yaz(dosya.fd(), icerik)) vazgec("cannot write");
    if (::fsync(dosya.fd()) != 0) vazgec("cannot flush");
    if (::close(dosya.birak()) != 0) {
        const int kod = errno;
        ::unlink(gecici.c_str());
        throw DosyaHatasi(sistem_hatasi("cannot close", yol + ".yeni", kod));
    }
    if (::rename(gecici.c_str(), hedef.c_str()) != 0) {
        const int kod = errno;
        ::unlink(gecici.c_str());
        throw DosyaHatasi(sistem_hatasi("cannot replace", yol, kod));
    }
}

namespace {

// The broken copies of a file beside it, by number: "<ad>.bozuk" is 1,
// "<ad>.bozuk.<n>" is n (n >= 2).
std::map<unsigned long, std::string> bozuk_kopyalar(const std::string& klasor, const std::string& ad) {
    std::map<unsigned long, std::string> kopyalar;
    DIR* dizin = ::opendir(klasor.c_str());
    if (dizin == nullptr) return kopyalar;
    const std::string onek = ad + ".bozuk";
    while (const dirent* girdi = ::readdir(dizin)) {
        const std::string_view isim = girdi->d_name;
        if (!isim.starts_with(onek)) continue;
        const std::string_view kalan = isim.substr(onek.size());
        if (kalan.empty()) {
            kopyalar.emplace(1, std::string(isim));
            continue;
        }
        if (kalan.size() < 2 || kalan.size() > 10 || kalan.front() != '.' || kalan[1] == '0') continue;
        unsigned long n = 0;
        const auto [son, hata] = std::from_chars(kalan.data() + 1, kalan.data() + kalan.size(), n);
        if (hata != std::errc() || son != kalan.data() + kalan.size() || n < 2) continue;
        kopyalar.emplace(n, std::string(isim));
    }
    ::closedir(dizin);
    return kopyalar;
}

// Renames without ever replacing what is at hedef: EEXIST when something is.
int yerine_gecmeden_tasi(const std::string& kaynak, const std::string& hedef) {
    if (::renameat2(AT_FDCWD, kaynak.c_str(), AT_FDCWD, hedef.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename that way: a link cannot replace
    // anything either.
    if (::link(kaynak.c_str(), hedef.c_str()) != 0) return errno;
    ::unlink(kaynak.c_str());
    return 0;
}

}  // namespace

QString kenara_al(const QString& yol) {
    const std::string kaynak = yerel_yol(yol);
    const auto bolu = kaynak.rfind('/');
    const std::string klasor = bolu == std::string::npos ? std::string(".") : kaynak.substr(0, bolu == 0 ? 1 : bolu);
    const std::string ad = bolu == std::string::npos ? kaynak : kaynak.substr(bolu + 1);
    const std::string taban = (bolu == std::string::npos ? std::string() : kaynak.substr(0, bolu + 1)) + ad + ".bozuk";

    auto kopyalar = bozuk_kopyalar(klasor, ad);
    unsigned long n = kopyalar.empty() ? 1 : kopyalar.rbegin()->first + 1;
    std::string hedef;
    for (int deneme = 0;; ++deneme, ++n) {
        hedef = n == 1 ? taban : taban + "." + std::to_string(n);
        const int kod = yerine_gecmeden_tasi(kaynak, hedef);
        if (kod == 0) break;
        if (kod == ENOENT && ::access(kaynak.c_str(), F_OK) != 0) return {};  // nothing to move
        // Another copy got that name first: the next number.
        if (kod != EEXIST || deneme >= 1000) throw DosyaHatasi(sistem_hatasi("cannot move aside", yol, kod));
    }

    // The newest copies stay; what cannot be removed (not a file of ours)
    // is passed over.
    kopyalar = bozuk_kopyalar(klasor, ad);
    auto yas = kopyalar.size();
    for (auto it = kopyalar.begin(); yas > static_cast<std::size_t>(BOZUK_EN_FAZLA) && it != kopyalar.end(); ++it) {
        const std::string eski = klasor + "/" + it->second;
        if (eski != hedef && ::unlink(eski.c_str()) == 0) --yas;
    }
    return QFile::decodeName(QByteArray::fromStdString(hedef));
}

Json yazmak_icin_oku(const QString& yol) {
    Okuma okuma = oku(yol);
    switch (okuma.durum) {
        case Durum::Tamam:
            return std::move(okuma.nesne);
        case Durum::Yok:
            return Json::object();
        case Durum::Bozuk:
            kenara_al(yol);
            return Json::object();
        case Durum::Okunamadi:
            break;
    }
    throw DosyaHatasi("cannot read " + utf8(yol) + "; not replacing it");
}

}  // namespace json_dosya
}  // namespace vesk
