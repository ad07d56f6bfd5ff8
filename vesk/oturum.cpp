#include "vesk/oturum.h"

#include "vesk/ayarlar.h"
#include "vesk/json_dosya.h"
#include "vesk/platform/linux/tanimlayici.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::oturum {

namespace ay = vesk::ayarlar;

namespace {

constexpr double SAAT_SN = 3600.0;

// --- Lists of a new session ---------------------------------------------------

// Sorted by Unicode code point (UTF-16 order would put characters outside the
// basic plane before U+E000..U+FFFF), then exact duplicates dropped.
QStringList sirali_tekil(const QStringList& liste) {
    std::vector<std::pair<QList<uint>, QString>> ogeler;
    ogeler.reserve(static_cast<size_t>(liste.size()));
    for (const QString& oge : liste) {
        ogeler.emplace_back(oge.toUcs4(), oge);
    }
    std::sort(ogeler.begin(), ogeler.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) {
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end());
        }
        // Only texts with lone surrogates share a key without being equal;
        // ordering them as well keeps equal texts side by side.
        return a.second < b.second;
    });
    QStringList sonuc;
    sonuc.reserve(liste.size());
    for (const auto& [anahtar, oge] : ogeler) {
        if (sonuc.isEmpty() || sonuc.last() != oge) sonuc.append(oge);
    }
    return sonuc;
}

// --- The file's form ------------------------------------------------------------

Json nesneye(const Oturum& o) {
    Json programlar = Json::array();
    for (const QString& p : o.programlar) programlar.push_back(utf8(p));
    Json siteler = Json::array();
    for (const QString& s : o.siteler) siteler.push_back(utf8(s));
    Json adlar = Json::object();
    for (const auto& [ad, sayi] : o.adlar) adlar[utf8(ad)] = sayi;

    Json nesne = Json::object();
    nesne["bitis"] = o.bitis;
    nesne["programlar"] = std::move(programlar);
    nesne["siteler"] = std::move(siteler);
    nesne["zorlu"] = o.zorlu;
    nesne["kaynak"] = utf8(o.kaynak);
    nesne["mola_bitis"] = o.mola_bitis;
    nesne["kullanilan_mola"] = o.kullanilan_mola;
    nesne["pomodoro"] = o.pomodoro;
    nesne["adlar"] = std::move(adlar);
    nesne["izin_modu"] = o.izin_modu;
    nesne["baslangic"] = o.baslangic;
    nesne["engellenen"] = o.engellenen;
    return nesne;
}

// --- Tolerant conversions of stored values ------------------------------------
// Each returns nullopt for a value that cannot be converted; none throws.

bool bosluk_mu(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view kirp(std::string_view s) {
    while (!s.empty() && bosluk_mu(s.front())) s.remove_prefix(1);
    while (!s.empty() && bosluk_mu(s.back())) s.remove_suffix(1);
    return s;
}

bool rakam_mi(char c) { return c >= '0' && c <= '9'; }

// Consumes a run of digits; returns how many there were.
size_t rakamlar(std::string_view s, size_t& i) {
    const size_t bas = i;
    while (i < s.size() && rakam_mi(s[i])) ++i;
    return i - bas;
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits]: a plain decimal
// number. Words such as "inf" or "nan" and hexadecimal forms are not numbers
// in our files.
bool ondalik_sayi_mi(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t basamak = rakamlar(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        basamak += rakamlar(s, i);
    }
    if (basamak == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (rakamlar(s, i) == 0) return false;
    }
    return i == s.size();
}

// The user's locale may write a decimal comma; our files never do.
locale_t c_yereli() {
    static const locale_t yerel = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return yerel;
}

std::optional<double> metinden_sayi(std::string_view ham) {
    const std::string s(kirp(ham));
    if (!ondalik_sayi_mi(s)) return std::nullopt;
    const double deger = ::strtod_l(s.c_str(), nullptr, c_yereli());
    // Too small to hold reads as zero, too large is no number at all.
    if (!std::isfinite(deger)) return std::nullopt;
    return deger;
}

std::optional<std::int64_t> metinden_tamsayi(std::string_view ham) {
    std::string_view s = kirp(ham);
    // from_chars takes a minus sign but not a plus sign.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int64_t deger = 0;
    const auto [son, hata] = std::from_chars(s.data(), s.data() + s.size(), deger);
    if (hata != std::errc() || son != s.data() + s.size()) return std::nullopt;
    return deger;
}

// Instants must stay finite: the file format cannot hold anything else, so a
// record with an infinite instant could never be saved again.
std::optional<double> sayiya(const Json& d) {
    switch (d.type()) {
        case Json::value_t::number_integer:
            return static_cast<double>(d.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return static_cast<double>(d.get<std::uint64_t>());
        case Json::value_t::number_float: {
            const double deger = d.get<double>();
            if (!std::isfinite(deger)) return std::nullopt;
            return deger;
        }
        case Json::value_t::boolean:
            return d.get<bool>() ? 1.0 : 0.0;
        case Json::value_t::string:
            return metinden_sayi(d.get_ref<const std::string&>());
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> tamsayiya(const Json& d) {
    switch (d.type()) {
        case Json::value_t::number_integer:
            return d.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const std::uint64_t deger = d.get<std::uint64_t>();
            if (deger > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(deger);
        }
        case Json::value_t::number_float: {
            const double deger = d.get<double>();
            if (!zaman::tamsayiya_sigar_mi(deger)) return std::nullopt;
            return static_cast<std::int64_t>(std::trunc(deger));
        }
        case Json::value_t::boolean:
            return d.get<bool>() ? 1 : 0;
        case Json::value_t::string:
            return metinden_tamsayi(d.get_ref<const std::string&>());
        default:
            return std::nullopt;
    }
}

// Every value has a text form: a string is itself, null is the empty text (a
// hand-edited null source must not look like a schedule occurrence), anything
// else is its compact JSON form.
QString metne(const Json& d) {
    if (d.is_string()) return metin(d.get_ref<const std::string&>());
    if (d.is_null()) return {};
    return metin(d.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QStringList> listeye(const Json& d) {
    if (!d.is_array()) return std::nullopt;
    QStringList liste;
    liste.reserve(static_cast<qsizetype>(d.size()));
    for (const Json& oge : d) liste.append(metne(oge));
    return liste;
}

std::optional<Adlar> adlara(const Json& d) {
    if (!d.is_object()) return std::nullopt;
    Adlar adlar;
    adlar.reserve(d.size());
    for (const auto& [ad, deger] : d.items()) {
        const auto sayi = tamsayiya(deger);
        if (!sayi) return std::nullopt;
        adlar.emplace_back(metin(ad), *sayi);
    }
    return adlar;
}

// Builds a record from the stored object; nullopt when the content is broken.
// simdi is the instant of loading, the start of a record that does not say.
std::optional<Oturum> kayittan(const Json& nesne, double simdi) {
    const auto bul = [&](const char* anahtar) -> const Json* {
        const auto it = nesne.find(anahtar);
        return it == nesne.end() ? nullptr : &*it;
    };
    // An absent optional key keeps the default; a present one must convert.
    bool bozuk = false;
    const auto oku = [&](const char* anahtar, auto cevir, auto& hedef) {
        if (const Json* d = bul(anahtar)) {
            if (auto deger = cevir(*d)) {
                hedef = std::move(*deger);
            } else {
                bozuk = true;
            }
        }
    };

    const Json* bitis_d = bul("bitis");
    const Json* programlar_d = bul("programlar");
    if (bitis_d == nullptr || programlar_d == nullptr) return std::nullopt;
    const auto bitis = sayiya(*bitis_d);
    auto programlar = listeye(*programlar_d);
    if (!bitis || !programlar) return std::nullopt;

    Oturum o(*bitis, std::move(*programlar));
    o.baslangic = simdi;

    oku("siteler", listeye, o.siteler);
    if (const Json* d = bul("zorlu")) o.zorlu = ay::dogru_mu(*d);
    if (const Json* d = bul("kaynak")) o.kaynak = metne(*d);
    oku("mola_bitis", sayiya, o.mola_bitis);
    oku("kullanilan_mola", tamsayiya, o.kullanilan_mola);
    if (const Json* d = bul("pomodoro")) o.pomodoro = ay::dogru_mu(*d);
    if (const Json* d = bul("izin_modu")) o.izin_modu = ay::dogru_mu(*d);
    oku("adlar", adlara, o.adlar);
    oku("baslangic", sayiya, o.baslangic);
    oku("engellenen", tamsayiya, o.engellenen);
    if (bozuk) return std::nullopt;
    return o;
}

// --- Clock arithmetic -------------------------------------------------------------

// Seconds since baslangic, never negative; a value that overflowed stays
// finite so that the cycle arithmetic below keeps its meaning.
double gecen_sn(double baslangic, double simdi) {
    const double gecen = simdi - baslangic;
    if (!(gecen > 0.0)) return 0.0;
    return std::min(gecen, std::numeric_limits<double>::max());
}

// A non-negative whole double to int, saturating at INT_MAX.
int doygun_int(double deger) {
    if (!(deger > 0.0)) return 0;
    if (deger >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(deger);
}

// A session ends once, also when its file stays: a file that may be
// changed but not removed (its folder is locked) becomes {}, which every
// load takes for no session and leaves alone; one that may only grow gets
// text after its object, which makes it broken, and no load takes a broken
// file for a session either.
bool zararsiz_kil(const char* yol) {
    constexpr int ORTAK = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool sona_ekle = false;
    int fd = ::open(yol, ORTAK);
    if (fd < 0 && errno == EPERM) {
        fd = ::open(yol, ORTAK | O_APPEND);
        sona_ekle = true;
    }
    if (fd < 0) return false;
    struct stat bilgi {};
    bool tamam = ::fstat(fd, &bilgi) == 0 && S_ISREG(bilgi.st_mode);
    if (tamam && !sona_ekle && ::ftruncate(fd, 0) == 0) {
        tamam = platform::linux_dosya::tamamini_yaz(fd, "{}") && ::fsync(fd) == 0;
    } else if (tamam) {
        tamam = ::lseek(fd, 0, SEEK_END) >= 0 &&
                platform::linux_dosya::tamamini_yaz(fd, "\r\nbitti\r\n") && ::fsync(fd) == 0;
    }
    ::close(fd);
    return tamam;
}

}  // namespace

// --- Record -------------------------------------------------------------------------

Oturum::Oturum(double bitis_, QStringList programlar_, const Saat& saat)
    : bitis(bitis_), programlar(std::move(programlar_)), baslangic(saat.simdi()) {}

void Oturum::kaydet() const { ay::json_yaz(ay::OTURUM_DOSYASI(), nesneye(*this)); }

double Oturum::kalan_sn(const Saat& saat) const { return std::max(0.0, bitis - saat.simdi()); }

bool Oturum::bitti_mi(const Saat& saat) const { return kalan_sn(saat) <= 0.0; }

double Oturum::odak_sn(const Saat& saat) const {
    // A session that ran to its end has a length a hair under the one asked
    // for (its end was read before its start); rounding gives it back.
    return std::max(0.0, std::nearbyint(std::min(saat.simdi(), bitis) - baslangic));
}

bool Oturum::molada_mi(const Saat& saat) const {
    if (mola_bitis > saat.simdi()) return true;
    if (!pomodoro) return false;
    return pomodoro_durumu(saat).molada;
}

PomodoroDurumu Oturum::pomodoro_durumu(const Saat& saat) const {
    constexpr double F = ay::POMODORO_VESK_SN;
    constexpr double B = ay::POMODORO_MOLA_SN;
    constexpr double DONGU = F + B;

    PomodoroDurumu durum;
    // The count reckons the last cycle with a break, so a session of N cycles
    // (N * DONGU - B seconds) counts exactly N; a halfway quotient goes even.
    const double oran = std::nearbyint((bitis - baslangic + B) / DONGU);
    durum.toplam = std::max(1, doygun_int(oran));

    const double gecen = gecen_sn(baslangic, saat.simdi());
    const double no = std::floor(gecen / DONGU) + 1.0;
    durum.no = no >= static_cast<double>(durum.toplam) ? durum.toplam : doygun_int(no);
    const double evre = std::fmod(gecen, DONGU);

    // The last cycle never has a break phase: its focus part ends the session.
    if (evre < F || durum.no == durum.toplam) {
        durum.molada = false;
        durum.evre_kalan = std::max(0.0, std::min(F - evre, kalan_sn(saat)));
        durum.evre_uzunluk = F;
    } else {
        durum.molada = true;
        durum.evre_kalan = DONGU - evre;
        durum.evre_uzunluk = B;
    }
    return durum;
}

int Oturum::mola_hakki(const Saat& saat) const {
    const double gecen_saat = std::floor(gecen_sn(baslangic, saat.simdi()) / SAAT_SN);
    // In doubles: a hand-edited count must not overflow the sum.
    return doygun_int(gecen_saat + 1.0 - static_cast<double>(kullanilan_mola));
}

bool Oturum::molaya_cik(const Saat& saat) {
    if (bitti_mi(saat) || molada_mi(saat) || mola_hakki(saat) <= 0) return false;
    mola_bitis = std::min(saat.simdi() + ay::MOLA_SN, bitis);
    kullanilan_mola += 1;
    kaydet();
    return true;
}

// --- Module functions ---------------------------------------------------------------

Oturum yeni(double sure_sn, const QStringList& programlar, const QStringList& siteler, bool zorlu,
            const QString& kaynak, bool pomodoro, bool izin_modu, const Saat& saat) {
    const double bitis = saat.simdi() + sure_sn;
    // baslangic is read after bitis, so the session is never longer than asked.
    Oturum o(bitis, sirali_tekil(programlar), saat);
    o.siteler = sirali_tekil(siteler);
    o.zorlu = zorlu;
    o.kaynak = kaynak;
    o.pomodoro = pomodoro;
    o.izin_modu = izin_modu;
    o.kaydet();
    return o;
}

std::optional<Oturum> yukle(Kip kip, const Saat& saat) {
    const QString& yol = ay::OTURUM_DOSYASI();
    const json_dosya::Okuma okuma = json_dosya::oku(yol);
    const bool temizle = kip == Kip::Temizle;
    switch (okuma.durum) {
        case json_dosya::Durum::Yok:
        case json_dosya::Durum::Okunamadi:
            return std::nullopt;
        case json_dosya::Durum::Bozuk:
            if (temizle) json_dosya::kenara_al(yol);
            return std::nullopt;
        case json_dosya::Durum::Tamam:
            break;
    }
    if (okuma.nesne.empty()) return std::nullopt;

    const double simdi = saat.simdi();
    std::optional<Oturum> o = kayittan(okuma.nesne, simdi);
    if (!o) {
        if (temizle) json_dosya::kenara_al(yol);
        return std::nullopt;
    }
    if (o->bitis <= simdi) {
        if (temizle) sil();
        return std::nullopt;
    }
    // Written as "not at most", so that nothing unordered slips through. How
    // far the end lies from now is judged only by the application: a clock
    // set far back during a session must not make the watcher take the
    // running session for none and leave (the application would start a
    // new one at every tick); the start after it moves such a file aside.
    const bool simdiden_uzak = temizle && !(o->bitis - simdi <= EN_UZUN_OTURUM_SN);
    if (simdiden_uzak || !(o->bitis - o->baslangic <= EN_UZUN_OTURUM_SN)) {
        if (temizle) json_dosya::kenara_al(yol);
        return std::nullopt;
    }
    return o;
}

std::optional<Oturum> yukle(const Saat& saat) { return yukle(Kip::Temizle, saat); }

void sil() {
    const QByteArray yol = QFile::encodeName(ay::OTURUM_DOSYASI());
    if (::unlink(yol.constData()) == 0 || errno == ENOENT) return;
    const int kod = errno;
    if (zararsiz_kil(yol.constData())) return;
    throw DosyaHatasi("cannot delete " + utf8(ay::OTURUM_DOSYASI()) + ": " + std::strerror(kod));
}

}  // namespace vesk::oturum
