// The start-at-logon task: the exact tool runs, judged by exit code alone,
// with a fake tool runner; and one run through the real runner with a tool of
// the test's own in the system folder's place.
#include "vesk/otomatik_baslat.h"

#include "destek/test_destek.h"
#include "sahte/sahte_surecler.h"
#include "vesk/yol.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ob = vesk::otomatik_baslat;
using vesk::platform::AracSonucu;
using vesk::platform::SurecHataTuru;
using vesk::platform::SurecHatasi;
using vesk::test::SahteSurecler;

const QString ARAC = "/sistem/System32/schtasks.exe";
const QString GOREV = "Varnoquill Otomatik Baslat";

QStringList sorgu() { return {"schtasks", "/query", "/tn", GOREV}; }
QStringList olustur() {
    return {"schtasks", "/create", "/tn",     GOREV, "/tr", ob::_baslatma_komutu(),
            "/sc",      "onlogon", "/rl", "highest", "/f"};
}
QStringList sil() { return {"schtasks", "/delete", "/tn", GOREV, "/f"}; }

// One answer of the tool: an outcome, or a failure of the runner.
struct Cevap {
    int cikis_kodu = 0;
    QString cikti;
    QString hata;
    std::optional<SurecHataTuru> ariza;
};

Cevap kod(int cikis_kodu, const QString& cikti = {}, const QString& hata = {}) {
    return {cikis_kodu, cikti, hata, std::nullopt};
}
Cevap ariza(SurecHataTuru tur) { return {1, {}, {}, tur}; }

// Sets $SystemRoot for one test and puts the old value back after it.
class SistemKlasoru {
public:
    explicit SistemKlasoru(const char* deger) {
        if (const char* eski = std::getenv("SystemRoot")) eski_ = eski;
        if (deger) {
            ::setenv("SystemRoot", deger, 1);
        } else {
            ::unsetenv("SystemRoot");
        }
    }
    ~SistemKlasoru() {
        if (eski_) {
            ::setenv("SystemRoot", eski_->c_str(), 1);
        } else {
            ::unsetenv("SystemRoot");
        }
    }

private:
    std::optional<std::string> eski_;
};

class OtomatikBaslat : public ::testing::Test {
protected:
    // Answers the tool runs in order, one answer per run.
    void cevaplar(std::vector<Cevap> sirali) {
        // The fake copies the answerer for each run: the position is shared.
        auto sira = std::make_shared<std::size_t>(0);
        sahte_.arac_cevabi([sirali, sira](const QStringList&, double) {
            const Cevap c = *sira < sirali.size() ? sirali[*sira] : Cevap{};
            ++*sira;
            if (c.ariza) throw SurecHatasi(*c.ariza, "tool failure description");
            return AracSonucu{c.cikis_kodu, c.cikti, c.hata};
        });
    }
    // The argument lists of the tool runs, from run number ilk on.
    std::vector<QStringList> calistirilanlar(std::size_t ilk = 0) const {
        std::vector<QStringList> sonuc;
        const auto cagrilar = sahte_.arac_cagrilari();
        for (std::size_t i = ilk; i < cagrilar.size(); ++i) {
            const auto& c = cagrilar[i];
            EXPECT_EQ(c.yurutulebilir, ARAC) << "the tool is always run from the system folder";
            EXPECT_EQ(c.zaman_asimi_sn, 20.0);
            sonuc.push_back(c.argumanlar);
        }
        return sonuc;
    }

    SistemKlasoru sistem_{"/sistem"};
    SahteSurecler sahte_;
};

TEST(AracYolu, OnlyFromAFullSystemFolder) {
    const struct {
        const char* klasor;
        QString beklenen;
    } durumlar[] = {
        {nullptr, ""},
        {"", ""},
        {"Windows", ""},
        {"C:\\Windows", ""},  // not a full path on this system
        {"/win", "/win/System32/schtasks.exe"},
        {"/win/", "/win/System32/schtasks.exe"},
        {"/a b/win", "/a b/win/System32/schtasks.exe"},
    };
    for (const auto& d : durumlar) EXPECT_EQ(ob::arac_yolu_sec(d.klasor), d.beklenen) << (d.klasor ? d.klasor : "null");
}

TEST(BaslatmaKomutu, QuotesTheExecutablePathAndAddsTheBackgroundSwitch) {
    EXPECT_EQ(ob::_baslatma_komutu("/opt/Varno quill/varnoquill"), "\"/opt/Varno quill/varnoquill\" --arka-plan");
    EXPECT_EQ(ob::_baslatma_komutu(), '"' + vesk::yol::yurutulebilir() + "\" --arka-plan");
}

TEST_F(OtomatikBaslat, ToolOutcomeJoinsBothStreamsOrDescribesTheFailure) {
    cevaplar({kod(3, "out\n", "err\n"), ariza(SurecHataTuru::ZamanAsimi), ariza(SurecHataTuru::BaslatmaHatasi)});
    const ob::AracCiktisi bir = ob::_schtasks({"/x", "a b"}, sahte_);
    EXPECT_EQ(bir.cikis_kodu, 3);
    EXPECT_EQ(bir.metin, "out\nerr\n");
    EXPECT_TRUE(bir.calisti);
    for (int i = 0; i < 2; ++i) {
        const ob::AracCiktisi ariza = ob::_schtasks({"/x"}, sahte_);
        EXPECT_EQ(ariza.cikis_kodu, 1);
        EXPECT_EQ(ariza.metin, "tool failure description");
        EXPECT_FALSE(ariza.calisti);
    }
    EXPECT_EQ(calistirilanlar()[0], (QStringList{"schtasks", "/x", "a b"}));
}

TEST_F(OtomatikBaslat, QueryTellsPresentAbsentAndUnknown) {
    const struct {
        Cevap cevap;
        ob::Durum beklenen;
    } durumlar[] = {
        {kod(0, "var"), ob::Durum::Acik},
        {kod(1, {}, "ERROR: not found"), ob::Durum::Kapali},
        {kod(5), ob::Durum::Bilinmiyor},
        {kod(137), ob::Durum::Bilinmiyor},
        {ariza(SurecHataTuru::ZamanAsimi), ob::Durum::Bilinmiyor},
        {ariza(SurecHataTuru::BaslatmaHatasi), ob::Durum::Bilinmiyor},
    };
    for (const auto& d : durumlar) {
        cevaplar({d.cevap});
        EXPECT_EQ(ob::acik_mi(sahte_), d.beklenen) << d.cevap.cikis_kodu;
    }
    for (const auto& argumanlar : calistirilanlar()) EXPECT_EQ(argumanlar, sorgu());
}

TEST_F(OtomatikBaslat, CreateReplacesTheTaskAndReportsTheToolsWords) {
    const struct {
        const char* ad;
        Cevap cevap;
        bool basarili;
        QString mesaj;
    } durumlar[] = {
        {"created", kod(0, "SUCCESS"), true, "The program will now start automatically when you sign in."},
        {"refused", kod(1, "\n  ", "ERROR: Access is denied.\r\n\n"), false,
         "Automatic start could not be turned on: ERROR: Access is denied."},
        {"timed out", ariza(SurecHataTuru::ZamanAsimi), false,
         "Automatic start could not be turned on: tool failure description"},
        {"tool missing", ariza(SurecHataTuru::BaslatmaHatasi), false,
         "Automatic start could not be turned on: tool failure description"},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        cevaplar({d.cevap});
        const ob::Sonuc sonuc = ob::ac(sahte_);
        EXPECT_EQ(sonuc.basarili, d.basarili);
        EXPECT_EQ(sonuc.mesaj, d.mesaj);
    }
    // One create run each, the task name and the command one argument each.
    const auto runs = calistirilanlar();
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& argumanlar : runs) EXPECT_EQ(argumanlar, olustur());
}

TEST_F(OtomatikBaslat, RemoveDeletesOnlyATaskItSaw) {
    const struct {
        const char* ad;
        std::vector<Cevap> cevaplar;
        bool basarili;
        QString mesaj;
        std::vector<QStringList> calistirilan;
    } durumlar[] = {
        {"deleted", {kod(0), kod(0)}, true, "The program will no longer start automatically when you sign in.",
         {sorgu(), sil()}},
        {"no task", {kod(1)}, true, "Automatic start was already off.", {sorgu()}},
        {"delete refused", {kod(0), kod(1, "", "  ERROR: Access is denied.\n")}, false,
         "Automatic start could not be turned off: ERROR: Access is denied.", {sorgu(), sil()}},
        {"delete timed out", {kod(0), ariza(SurecHataTuru::ZamanAsimi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu(), sil()}},
        // A query that could not tell is no proof that the task is gone.
        {"query timed out", {ariza(SurecHataTuru::ZamanAsimi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu()}},
        {"tool missing", {ariza(SurecHataTuru::BaslatmaHatasi)}, false,
         "Automatic start could not be turned off: tool failure description", {sorgu()}},
        {"query crashed", {kod(139, "", "Segmentation fault")}, false,
         "Automatic start could not be turned off: Segmentation fault", {sorgu()}},
    };
    for (const auto& d : durumlar) {
        SCOPED_TRACE(d.ad);
        const std::size_t onceki = sahte_.arac_cagrilari().size();
        cevaplar(d.cevaplar);
        const ob::Sonuc sonuc = ob::kapat(sahte_);
        EXPECT_EQ(sonuc.basarili, d.basarili);
        EXPECT_EQ(sonuc.mesaj, d.mesaj);
        EXPECT_EQ(calistirilanlar(onceki), d.calistirilan);
    }
}

TEST_F(OtomatikBaslat, WithoutASystemFolderNothingIsRunAndEveryOperationFails) {
    SistemKlasoru yok(nullptr);
    EXPECT_EQ(ob::acik_mi(sahte_), ob::Durum::Bilinmiyor);
    const ob::Sonuc acma = ob::ac(sahte_);
    EXPECT_FALSE(acma.basarili);
    EXPECT_TRUE(acma.mesaj.startsWith("Automatic start could not be turned on: ")) << acma.mesaj.toStdString();
    const ob::Sonuc kapatma = ob::kapat(sahte_);
    EXPECT_FALSE(kapatma.basarili);
    EXPECT_TRUE(kapatma.mesaj.startsWith("Automatic start could not be turned off: ")) << kapatma.mesaj.toStdString();
    EXPECT_TRUE(sahte_.arac_cagrilari().empty());
}

// Through the real runner: a tool of ours in the system folder's place
// writes down each argument it got, one per line.
TEST(OtomatikBaslatGercek, EachArgumentReachesTheToolWhole) {
    QTemporaryDir kok;
    ASSERT_TRUE(kok.isValid());
    const QString arac = kok.filePath("System32/schtasks.exe");
    const QString kayit = kok.filePath("argumanlar.txt");
    ASSERT_TRUE(QDir().mkpath(kok.filePath("System32")));
    vesk::test::dosya_yaz(arac, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + QFile::encodeName(kayit) +
                                    "'\necho SUCCESS\n");
    QFile(arac).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SistemKlasoru sistem(QFile::encodeName(kok.path()).constData());

    const ob::Sonuc sonuc = ob::ac();
    EXPECT_TRUE(sonuc.basarili) << sonuc.mesaj.toStdString();
    const QStringList alinan = QString::fromUtf8(vesk::test::dosya_oku(kayit)).split('\n', Qt::SkipEmptyParts);
    QStringList beklenen = olustur();
    beklenen[0] = arac;  // the shell names the script it runs
    EXPECT_EQ(alinan, beklenen);
    EXPECT_EQ(ob::acik_mi(), ob::Durum::Acik);
}

}  // namespace
