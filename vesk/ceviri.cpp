#include "vesk/ceviri.h"

#include "vesk/yol.h"

#include <QFile>
#include <QHash>
#include <QLocale>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace vesk::ceviri {

namespace {

using Tablo = QHash<QString, QString>;
using TabloPtr = std::shared_ptr<const Tablo>;

// The loaded tables, one per code, kept for the life of the process (an
// empty one for a file that could not be read, so it is read only once).
struct Onbellek {
    std::mutex kilit;
    QString dizin;
    std::map<QString, TabloPtr> tablolar;
};

Onbellek& onbellek() {
    static Onbellek* o = [] {
        auto* yeni = new Onbellek;
        yeni->dizin = yol::program_klasoru() + QStringLiteral("/vesk/diller");
        return yeni;
    }();
    return *o;
}

void okunamadi(const QString& kod, const QString& neden) {
    const QByteArray satir = (QStringLiteral("Dil dosyasi okunamadi (") + kod + QStringLiteral("): ") + neden +
                              u'\n')
                                 .toUtf8();
    std::fputs(satir.constData(), stderr);
    std::fflush(stderr);
}

TabloPtr dosyadan_oku(const QString& dizin, const QString& kod) {
    auto tablo = std::make_shared<Tablo>();
    QFile dosya(dizin + u'/' + kod + QStringLiteral(".json"));
    if (!dosya.open(QIODevice::ReadOnly)) {
        okunamadi(kod, dosya.errorString());
        return tablo;
    }
    const QByteArray icerik = dosya.readAll();
    if (dosya.error() != QFileDevice::NoError) {
        okunamadi(kod, dosya.errorString());
        return tablo;
    }
    // The JSON reader would skip it silently; a file saved with one is not
    // plain UTF-8 JSON, and the translator should hear about it.
    if (icerik.startsWith("\xEF\xBB\xBF")) {
        okunamadi(kod, QStringLiteral("unexpected UTF-8 byte-order mark at the start of the file"));
        return tablo;
    }
    nlohmann::json deger;
    try {
        deger = nlohmann::json::parse(icerik.cbegin(), icerik.cend());
    } catch (const nlohmann::json::exception& h) {
        okunamadi(kod, QString::fromUtf8(h.what()));
        return tablo;
    }
    if (!deger.is_object()) return tablo;
    for (const auto& [anahtar, metin] : deger.items()) {
        // Anything but a text counts as missing, so the key falls back.
        if (metin.is_string()) {
            tablo->insert(QString::fromStdString(anahtar), QString::fromStdString(metin.get<std::string>()));
        }
    }
    return tablo;
}

// _oku: the table of one code, read on first use.
TabloPtr oku(const QString& kod) {
    Onbellek& o = onbellek();
    std::lock_guard kilit(o.kilit);
    auto it = o.tablolar.find(kod);
    if (it == o.tablolar.end()) {
        it = o.tablolar.emplace(kod, dosyadan_oku(o.dizin, kod)).first;
    }
    return it->second;
}

// The row of kod in DILLER; that of English for a code not there.
std::size_t sira(const QString& kod) {
    for (std::size_t i = 0; i < DILLER().size(); ++i) {
        if (DILLER()[i].kod == kod) return i;
    }
    return 1;  // "en"
}

const Dil* bul(const QString& kod) {
    for (const Dil& dil : DILLER()) {
        if (dil.kod == kod) return &dil;
    }
    return nullptr;
}

// The active code with its table and the English table, replaced together
// under one lock so that D on another thread reads a matching pair. The
// code is kept as its row in DILLER: publishing it then frees no text that a
// reader on another thread may still be copying.
struct Etkin {
    std::mutex kilit;
    std::size_t aktif = 0;
    TabloPtr sozluk;
    TabloPtr yedek_sozluk;
};

Etkin& etkin() {
    // English from the very first use, before any language is set.
    static Etkin* e = [] {
        auto* yeni = new Etkin;
        yeni->aktif = sira(QString::fromLatin1(YEDEK));
        yeni->sozluk = yeni->yedek_sozluk = oku(QString::fromLatin1(YEDEK));
        return yeni;
    }();
    return *e;
}

bool ad_mi(QStringView ad) {
    if (ad.isEmpty() || !(ad[0].isLetter() || ad[0] == u'_')) return false;
    for (const QChar k : ad) {
        if (!(k.isLetterOrNumber() || k == u'_')) return false;
    }
    return true;
}

}  // namespace

const std::vector<Dil>& DILLER() {
    static const std::vector<Dil> diller{
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("tr_TR")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("en_US")},
        {QStringLiteral("zh"), QStringLiteral("中文（简体）"), QStringLiteral("zh_CN")},
        {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("es_ES")},
        {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("ar_SA")},
        {QStringLiteral("pt"), QStringLiteral("Português (Brasil)"), QStringLiteral("pt_BR")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("fr_FR")},
        {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("ru_RU")},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("de_DE")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("hi_IN")},
    };
    return diller;
}

const QStringList& KODLAR() {
    static const QStringList kodlar = [] {
        QStringList liste;
        for (const Dil& dil : DILLER()) liste << dil.kod;
        return liste;
    }();
    return kodlar;
}

const QSet<QString>& SAGDAN_SOLA() {
    static const QSet<QString> kume{QStringLiteral("ar")};
    return kume;
}

QString dili_ayarla(const QString& kod) {
    const QString etkin_kod = KODLAR().contains(kod) ? kod : QString::fromLatin1(YEDEK);
    // Load first, publish after: D never waits for a file to be read.
    TabloPtr sozluk = oku(etkin_kod);
    TabloPtr yedek = oku(QString::fromLatin1(YEDEK));
    Etkin& e = etkin();
    std::lock_guard kilit(e.kilit);
    e.aktif = sira(etkin_kod);
    e.sozluk = std::move(sozluk);
    e.yedek_sozluk = std::move(yedek);
    return etkin_kod;
}

QString aktif_dil() {
    Etkin& e = etkin();
    std::lock_guard kilit(e.kilit);
    return DILLER()[e.aktif].kod;
}

QString yerel_ayar(const QString& kod) {
    const Dil* dil = bul(kod.isEmpty() ? aktif_dil() : kod);
    return dil != nullptr ? dil->qt_yerel : QStringLiteral("en_US");
}

bool sagdan_sola(const QString& kod) { return SAGDAN_SOLA().contains(kod.isEmpty() ? aktif_dil() : kod); }

QString yerel_addan_dil(const QString& yerel_adi) {
    const qsizetype alt = yerel_adi.indexOf(u'_');
    const QString dil = alt < 0 ? yerel_adi : yerel_adi.left(alt);
    return KODLAR().contains(dil) ? dil : QString::fromLatin1(YEDEK);
}

QString sistem_dili() { return yerel_addan_dil(QLocale::system().name()); }

QString dil_adi(const QString& kod) {
    const Dil* dil = bul(kod);
    return dil != nullptr ? dil->ad : kod;
}

std::optional<QString> doldur(const QString& metin, std::span<const Deger> degerler) {
    QString sonuc;
    sonuc.reserve(metin.size() + 16);
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar k = metin[i];
        if (k == u'}') {
            if (i + 1 < n && metin[i + 1] == u'}') {
                sonuc += u'}';
                ++i;
                continue;
            }
            return std::nullopt;  // a closing brace without its partner
        }
        if (k != u'{') {
            sonuc += k;
            continue;
        }
        if (i + 1 < n && metin[i + 1] == u'{') {
            sonuc += u'{';
            ++i;
            continue;
        }
        const qsizetype kapanis = metin.indexOf(u'}', i + 1);
        if (kapanis < 0) return std::nullopt;
        const QStringView ad = QStringView(metin).sliced(i + 1, kapanis - i - 1);
        // Only plain names: no positions ("{0}"), no empty field, no format
        // specs or conversions, no nested braces.
        if (!ad_mi(ad)) return std::nullopt;
        const Deger* bulunan = nullptr;
        for (const Deger& d : degerler) {
            if (d.ad() == ad) bulunan = &d;
        }
        if (bulunan == nullptr) return std::nullopt;
        sonuc += bulunan->metin();
        i = kapanis;
    }
    return sonuc;
}

QString D(const QString& anahtar) {
    Etkin& e = etkin();
    std::lock_guard kilit(e.kilit);
    if (auto it = e.sozluk->constFind(anahtar); it != e.sozluk->cend()) return *it;
    if (auto it = e.yedek_sozluk->constFind(anahtar); it != e.yedek_sozluk->cend()) return *it;
    return anahtar;
}

QString D(const QString& anahtar, std::initializer_list<Deger> degerler) {
    const QString metin = D(anahtar);
    if (degerler.size() == 0) return metin;
    return doldur(metin, std::span<const Deger>(degerler.begin(), degerler.size())).value_or(metin);
}

QString dil_dizini() {
    Onbellek& o = onbellek();
    std::lock_guard kilit(o.kilit);
    return o.dizin;
}

void test_icin_dizin(const QString& dizin) {
    {
        Onbellek& o = onbellek();
        std::lock_guard kilit(o.kilit);
        o.dizin = dizin.isEmpty() ? yol::program_klasoru() + QStringLiteral("/vesk/diller") : dizin;
        o.tablolar.clear();
    }
    dili_ayarla(QString::fromLatin1(YEDEK));
}

}  // namespace vesk::ceviri
