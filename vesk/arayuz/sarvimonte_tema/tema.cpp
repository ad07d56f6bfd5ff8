/*
 * Chooses the widget style and builds the application palette from the light or the dark colour
 * set. uygula runs once at start-up: it sets the style, calls _yeniden_uygula, then connects that
 * same function to the platform's scheme-changed signal. _yeniden_uygula stores the scheme in
 * gecerli_sema, which etkin_belirtecler reads, before it sets the palette and emits degisti.
 * Handlers therefore see the new colours.
 */
#include "vesk/arayuz/sarvimonte_tema/tema.h"

#include <QApplication>
#include <QColor>
#include <QOperatingSystemVersion>
#include <QStyleFactory>
#include <QSysInfo>

namespace vesk::arayuz::sarvimonte_tema {

using platform::RenkSemasi;

namespace {

// The scheme in effect; only _yeniden_uygula changes it, and after the first
// application it is never Unknown. Touched on the user-interface thread only.
RenkSemasi gecerli_sema = RenkSemasi::Light;

// "Windows", "Linux", ...: what _stil_adi is given to compare.
QString sistem_adi() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    QString ad = QSysInfo::kernelType();
    // kernelType is lower case, such as "linux"; upper-casing the first letter gives "Linux".
    if (!ad.isEmpty()) ad[0] = ad[0].toUpper();
    return ad;
#endif
}

}  // namespace

TemaSinyalleri& tema_degisti_sinyali() {
    // Never destroyed: handlers may still disconnect from it while the
    // process winds down.
    static TemaSinyalleri* const sinyaller = new TemaSinyalleri;
    return *sinyaller;
}

const Belirtecler& etkin_belirtecler() { return gecerli_sema == RenkSemasi::Dark ? KOYU : ACIK; }

QString _stil_adi(int derleme, const QString& sistem, const QStringList& mevcut_stiller) {
    if (sistem == QLatin1String("Windows") && derleme >= WINDOWS11_TABAN_DERLEME &&
        mevcut_stiller.contains(QStringLiteral("windows11"), Qt::CaseSensitive)) {
        return QStringLiteral("windows11");
    }
    return QStringLiteral("Fusion");
}

QString secilecek_stil() {
    const QString sistem = sistem_adi();
    int derleme = 0;
    if (sistem == QLatin1String("Windows")) {
        // On Windows the micro version is the build number: 22631 gives "windows11" when the
        // factory offers it, 19045 gives "Fusion". Elsewhere derleme stays 0.
        derleme = QOperatingSystemVersion::current().microVersion();
    }
    return _stil_adi(derleme, sistem, QStyleFactory::keys());
}

QPalette _palet_kur(RenkSemasi sema) {
    const Belirtecler& b = sema == RenkSemasi::Dark ? KOYU : ACIK;
    QPalette palet;
    // Every colour is the token's unchanged and opaque.
    auto ayarla = [&palet](QPalette::ColorRole rol, const QString& renk) {
        palet.setColor(rol, QColor::fromString(renk));
    };
    auto soluk_ayarla = [&palet](QPalette::ColorRole rol, const QString& renk) {
        palet.setColor(QPalette::Disabled, rol, QColor::fromString(renk));
    };

    ayarla(QPalette::Window, b.zemin);
    ayarla(QPalette::WindowText, b.metin);
    // Input fields sit on the secondary background in the dark set and on the window background in
    // the light one.
    ayarla(QPalette::Base, b == KOYU ? b.zemin_alt : b.zemin);
    ayarla(QPalette::AlternateBase, b.zemin_alt);
    ayarla(QPalette::ToolTipBase, b.zemin_alt);
    ayarla(QPalette::ToolTipText, b.metin);
    ayarla(QPalette::Text, b.metin);
    ayarla(QPalette::PlaceholderText, b.metin_soluk);
    ayarla(QPalette::Button, b.zemin_alt);
    ayarla(QPalette::ButtonText, b.metin);
    ayarla(QPalette::BrightText, b.olumsuz);
    ayarla(QPalette::Link, b.vurgu_dolgu);
    ayarla(QPalette::LinkVisited, b.vurgu_dolgu);
    ayarla(QPalette::Highlight, b.vurgu_acik);
    ayarla(QPalette::HighlightedText, b.metin);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    ayarla(QPalette::Accent, b.vurgu);
#endif

    // The Disabled group overrides only these roles; every other disabled role keeps the value
    // ayarla set for all groups.
    soluk_ayarla(QPalette::WindowText, b.metin_soluk);
    soluk_ayarla(QPalette::Text, b.metin_soluk);
    soluk_ayarla(QPalette::ButtonText, b.metin_soluk);
    soluk_ayarla(QPalette::PlaceholderText, b.metin_soluk);
    soluk_ayarla(QPalette::Highlight, b.zemin_alt);
    soluk_ayarla(QPalette::HighlightedText, b.metin_soluk);
    soluk_ayarla(QPalette::Base, b.zemin);
    soluk_ayarla(QPalette::Button, b.zemin_alt);
    return palet;
}

void _yeniden_uygula(QApplication& app) {
    Q_UNUSED(app);
    RenkSemasi sema = platform::renk_semasi_kaynagi().sema();
    // Unknown is treated as Light, so gecerli_sema never holds Unknown.
    if (sema == RenkSemasi::Unknown) sema = RenkSemasi::Light;
    gecerli_sema = sema;
    QApplication::setPalette(_palet_kur(sema));
    emit tema_degisti_sinyali().degisti();
}

void uygula(QApplication& app) {
    // Makes the signal object here, on the thread that calls uygula, before any handler is
    // connected or the signal emitted.
    tema_degisti_sinyali();
    // The style is set before the palette, since changing the application style can reset the
    // palette to the style's own.
    QApplication::setStyle(secilecek_stil());
    _yeniden_uygula(app);
    QApplication* uygulama = &app;
    // With the application as context object, the connection ends when the application is
    // destroyed. The scheme argument is ignored and read again from the source.
    QObject::connect(&platform::renk_semasi_kaynagi(), &platform::RenkSemasiKaynagi::degisti, uygulama,
                     [uygulama](RenkSemasi) { _yeniden_uygula(*uygulama); });
}

}  // namespace vesk::arayuz::sarvimonte_tema
