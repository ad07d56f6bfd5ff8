// Translations: every text the user sees is fetched by a dotted key through
// D from the language file of the active language ("<exe dir>/vesk/diller/
// <code>.json"), else from the English one, else the key itself is shown.
//
// Use:
//     D("oturum.ust")
//     D("main.zaten_calisiyor", {{"ad", ayarlar::UYGULAMA_ADI}})
//     D("oturum.kapsam", {{"program", programlar.size()}, {"site", siteler.size()}})
//
// Safe to call from any thread; the language is switched on the user-interface
// thread only.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <concepts>
#include <exception>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace vesk::ceviri {

struct Dil {
    QString kod;        // "tr"
    QString ad;         // its own name for itself, "Türkçe"
    QString qt_yerel;   // the toolkit's locale name, "tr_TR"
};

// The supported languages in their fixed order.
const std::vector<Dil>& DILLER();
// Their codes in the same order: the valid language codes everywhere.
const QStringList& KODLAR();
// Right-to-left languages.
const QSet<QString>& SAGDAN_SOLA();
// The fallback language.
inline constexpr char YEDEK[] = "en";

// Makes kod the active language ("en" when kod is not one of KODLAR), loads
// its table and the English one, and returns the code now in effect.
QString dili_ayarla(const QString& kod);
// The active code; "en" until a language is set.
QString aktif_dil();
// The toolkit locale name of kod, or of the active language when kod is
// empty; "en_US" for an unknown code.
QString yerel_ayar(const QString& kod = {});
// Whether kod (or the active language when kod is empty) reads right to left.
bool sagdan_sola(const QString& kod = {});
// The supported code of the system's language, else "en".
QString sistem_dili();
// The rule behind sistem_dili, from a locale name such as "pt_BR" or "C".
QString yerel_addan_dil(const QString& yerel_adi);
// The native name of kod, or kod itself when it is not supported.
QString dil_adi(const QString& kod);
// The folder the language files are read from ("<exe dir>/vesk/diller",
// unless a test put another in its place).
QString dil_dizini();

// A named value for D: a text or a whole number (an error gives its message).
class Deger {
public:
    Deger(QString ad, const QString& metin) : ad_(std::move(ad)), metin_(metin) {}
    Deger(QString ad, const char* utf8) : ad_(std::move(ad)), metin_(QString::fromUtf8(utf8)) {}
    Deger(QString ad, const std::string& utf8) : ad_(std::move(ad)), metin_(QString::fromStdString(utf8)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Deger(QString ad, T sayi) : ad_(std::move(ad)), metin_(QString::number(sayi)) {}
    Deger(QString ad, const std::exception& hata) : ad_(std::move(ad)), metin_(QString::fromUtf8(hata.what())) {}

    const QString& ad() const { return ad_; }
    const QString& metin() const { return metin_; }

private:
    QString ad_;
    QString metin_;
};

// The text of anahtar in the active language, else in English, else anahtar
// itself. Without values it comes back as it is, braces and all.
QString D(const QString& anahtar);
// The same with its placeholders filled: "{ad}" takes the value named ad,
// "{{" and "}}" stand for single braces, values the text does not use are
// ignored. When the text cannot be filled (a placeholder names no given
// value, is empty, is not a plain name such as "{0}" or "{ad:>3}", or a brace
// has no partner), it comes back unfilled. An empty list counts as no values.
QString D(const QString& anahtar, std::initializer_list<Deger> degerler);

// The filling step of D on its own: the filled text, or nothing when the text
// cannot be filled with these values.
std::optional<QString> doldur(const QString& metin, std::span<const Deger> degerler);

// For tests only: reads the language files from dizin (the shipped folder
// when dizin is empty), forgets every loaded table and makes English active.
void test_icin_dizin(const QString& dizin);

}  // namespace vesk::ceviri
