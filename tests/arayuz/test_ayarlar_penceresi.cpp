/*
 * Tests the settings dialog: loading and saving the three switches, Cancel and failed saves, the
 * update check run on the shared worker, the history reset, the about window, layout and
 * screenshots. Each test builds its window through pencere(), which hands it the fixture's worker
 * and fake question asker, so the tests can queue answers and read back every warning, question
 * and dialog. The update check is replaced through _denetimi_ayarla by a fake that can be held on
 * a gate and that records its calls and address in shared counters. TearDown clears that hook
 * again, so only tests that call denetim() have an update address.
 */
#include "vesk/arayuz/ayarlar_penceresi.h"

#include "destek/pencere_goruntusu.h"
#include "destek/test_destek.h"
#include "sahte/sahte_acici.h"
#include "sahte/sahte_sorucu.h"
#include "vesk/arayuz/hakkinda_penceresi.h"
#include "vesk/arayuz/isci.h"
#include "vesk/ayarlar.h"
#include "vesk/ceviri.h"
#include "vesk/guncelleme.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ay = vesk::ayarlar;
using vesk::Json;
using vesk::arayuz::ayarlar_penceresi::_denetimi_ayarla;
using vesk::arayuz::ayarlar_penceresi::AyarlarPenceresi;
using vesk::arayuz::ayarlar_penceresi::tercih;
using vesk::arayuz::hakkinda_penceresi::HakkindaPenceresi;
using vesk::arayuz::isci::Isci;
using vesk::ceviri::D;
using vesk::guncelleme::GuncellemeHatasi;
using vesk::guncelleme::YeniSurum;
using vesk::test::dosya_oku;
using vesk::test::dosya_yaz;
using vesk::test::olay_dongusu;
using vesk::test::Kapi;
using vesk::test::SahteAcici;
using vesk::test::SahteSorucu;

namespace {

// The address given to the fake check; the CheckOutcomes test requires the check to receive
// exactly this string.
constexpr char ADRES[] = "https://guncelleme.example.org/surum.json";

class AyarlarTesti : public vesk::test::VeriDiziniTesti {
protected:
    void SetUp() override {
        VeriDiziniTesti::SetUp();
        // English is set so that literal texts such as "Your settings could not be saved: " and
        // the button lookups by text in metinli match.
        vesk::ceviri::dili_ayarla("en");
    }
    void TearDown() override {
        // Clearing the hook with an empty address keeps a check set up by one test from leaking
        // into the next, which would enable controls the no-address test expects to be off.
        _denetimi_ayarla({}, {});
        // The failed-save test leaves a plain file where the data folder belongs; it is removed
        // here so later tests can create the folder again.
        if (QFileInfo(ay::VERI_DIZINI()).isFile()) QFile::remove(ay::VERI_DIZINI());
    }

    // A fake check at ADRES that waits for kapi (when given), counts its
    // calls and then returns or throws what the test chose.
    void denetim(std::function<std::optional<YeniSurum>()> sonuc, std::shared_ptr<Kapi> kapi = nullptr) {
        // The shared pointers are copied into the lambda, which runs on the worker thread, so it
        // holds its own references to the counter and the address instead of reaching them through
        // the fixture.
        auto sayac = cagri_sayisi;
        auto adresler = gelen_adres;
        _denetimi_ayarla(QString::fromUtf8(ADRES), [=](const QString& adres) {
            // Waiting before the count goes up lets a test keep the check in flight; until the
            // gate opens, cagri_sayisi stays unchanged.
            if (kapi) kapi->bekle();
            ++*sayac;
            *adresler = adres;
            return sonuc();
        });
    }

    // silindi is the callback that the reset tests count after the history is deleted; left empty,
    // it is never called, which ResetWorksWithoutACallback relies on.
    std::unique_ptr<AyarlarPenceresi> pencere(std::function<void()> silindi = {}) {
        return std::make_unique<AyarlarPenceresi>(isci, std::move(silindi), &sorucu);
    }

    static QPushButton* dugme(QWidget& w, QDialogButtonBox::StandardButton tur) {
        auto* kutu = w.findChild<QDialogButtonBox*>();
        // Yields nullptr when the window has no button box or the box lacks that button.
        return kutu ? kutu->button(tur) : nullptr;
    }
    static QPushButton* metinli(QWidget& w, const QString& metin) {
        // Returns the first button whose text matches exactly, so callers pass the translated text
        // from D().
        for (QPushButton* d : w.findChildren<QPushButton*>()) {
            if (d->text() == metin) return d;
        }
        return nullptr;
    }

    // Clicks the check button and waits until the worker's answer arrived.
    void denetle_ve_bekle(AyarlarPenceresi& w) {
        // The count is read before the click, so the wait below ends only on this check's answer
        // and not on an earlier one.
        const int once = *cagri_sayisi;
        w._kontrol->click();
        ASSERT_TRUE(isci.bekle(10000));
        // A raised count alone is not enough: the button is re-enabled only once the answer
        // callback has run on the main thread.
        ASSERT_TRUE(olay_dongusu([&] { return *cagri_sayisi > once && w._kontrol->isEnabled(); }, 10000));
    }

    // Submits an empty job and waits for its callback: callbacks come in
    // submission order, so every earlier outcome has been handed out (or
    // dropped) by then.
    void sonrakini_bekle() {
        bool geldi = false;
        // The empty job queues behind whatever the worker already holds, so its callback arrives
        // only after every earlier outcome has been delivered or dropped.
        isci.calistir([]() -> std::any { return {}; }, [&](std::any, std::exception_ptr) { geldi = true; });
        ASSERT_TRUE(olay_dongusu([&] { return geldi; }, 10000));
    }

    SahteSorucu sorucu;
    Isci isci;
    // Atomic because the fake check increments it on the worker thread while the test reads it on
    // the main thread.
    std::shared_ptr<std::atomic<int>> cagri_sayisi = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QString> gelen_adres = std::make_shared<QString>();
};

std::vector<bool> kutular(const AyarlarPenceresi& w) {
    // The order is notify, summary, update, the same order the test tables use for their expected
    // vectors.
    return {w._bildirim->isChecked(), w._ozet->isChecked(), w._guncelleme->isChecked()};
}

}  // namespace

// --- Preferences ----------------------------------------------------------------------

TEST_F(AyarlarTesti, WithoutAReadableFileTheDefaultsAreShown) {
    // Three cases that must all fall back to the defaults (true, true, false): no file at all,
    // broken JSON, and valid JSON that is an array rather than an object.
    for (const char* icerik : {static_cast<const char*>(nullptr), "{bozuk", "[1, 2]"}) {
        vesk::test::veri_dizinini_temizle();
        if (icerik) dosya_yaz(ay::AYARLAR_DOSYASI(), icerik);
        auto w = pencere();
        EXPECT_EQ(kutular(*w), (std::vector<bool>{true, true, false})) << (icerik ? icerik : "no file");
        EXPECT_TRUE(tercih("bildirim_acik"));
        EXPECT_TRUE(tercih("ozet_acik"));
        EXPECT_FALSE(tercih("guncelleme_acik"));
    }
}

// Each row gives raw stored values and the boxes they must show. Row one: 1 and the string "false"
// count as true and 0 as false. Row two: null and 0.0 are false and "x" is true. Row three: an
// empty array is false, while a non-empty object and true are true.
TEST_F(AyarlarTesti, StoredValuesAreJudgedByTheTruthRuleAndOkWritesBooleans) {
    const struct {
        Json bildirim, ozet, guncelleme;
        std::vector<bool> gorunen;
    } tablo[] = {
        {1, "false", 0, {true, true, false}},
        {nullptr, 0.0, "x", {false, false, true}},
        {Json::array(), Json::object({{"a", 1}}), true, {false, true, true}},
    };
    for (const auto& s : tablo) {
        vesk::test::veri_dizinini_temizle();
        // An unrelated key is stored first so the test can check that OK keeps it.
        ay::ayar_yaz("dil", "en");
        ay::ayar_yaz("bildirim_acik", s.bildirim);
        ay::ayar_yaz("ozet_acik", s.ozet);
        ay::ayar_yaz("guncelleme_acik", s.guncelleme);
        auto w = pencere();
        EXPECT_EQ(kutular(*w), s.gorunen);
        QSignalSpy bitti(w.get(), &QDialog::finished);
        dugme(*w, QDialogButtonBox::Ok)->click();
        ASSERT_EQ(bitti.count(), 1);
        EXPECT_EQ(w->result(), QDialog::Accepted);
        const Json yazilan = ay::ayarlari_oku();
        // The element read from vector<bool> is a proxy, so it is cast to a plain bool before it
        // is wrapped in Json.
        EXPECT_EQ(yazilan["bildirim_acik"], Json(static_cast<bool>(s.gorunen[0])));
        EXPECT_EQ(yazilan["ozet_acik"], Json(static_cast<bool>(s.gorunen[1])));
        EXPECT_EQ(yazilan["guncelleme_acik"], Json(static_cast<bool>(s.gorunen[2])));
        EXPECT_EQ(yazilan["dil"], "en");
    }
}

TEST_F(AyarlarTesti, OkWithoutChangesWritesAllThreeInOrder) {
    auto w = pencere();
    dugme(*w, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const Json yazilan = ay::ayarlari_oku();
    std::vector<std::string> anahtarlar;
    for (const auto& [anahtar, deger] : yazilan.items()) anahtarlar.push_back(anahtar);
    // The expected key order is not alphabetical, so this checks the order in which the window
    // writes the three keys.
    EXPECT_EQ(anahtarlar, (std::vector<std::string>{"bildirim_acik", "ozet_acik", "guncelleme_acik"}));
    EXPECT_EQ(yazilan, Json::parse(R"({"bildirim_acik": true, "ozet_acik": true, "guncelleme_acik": false})"));
}

// The loop runs twice, once through the Cancel button and once through reject(). The clicks leave
// notify unchanged and flip summary, and neither change may reach the file, which is compared byte
// for byte together with the unrelated sure_dk key.
TEST_F(AyarlarTesti, CancelAfterTogglingLeavesTheFileByteIdentical) {
    ay::ayar_yaz("ozet_acik", 1);
    ay::ayar_yaz("sure_dk", 25);
    const QByteArray once = dosya_oku(ay::AYARLAR_DOSYASI());
    for (bool esc : {false, true}) {
        auto w = pencere();
        w->show();
        w->_bildirim->click();
        w->_ozet->click();
        w->_bildirim->click();
        w->_bildirim->click();
        if (esc) {
            w->reject();
        } else {
            dugme(*w, QDialogButtonBox::Cancel)->click();
        }
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(dosya_oku(ay::AYARLAR_DOSYASI()), once);
    }
}

TEST_F(AyarlarTesti, AFailedSaveWarnsAndKeepsTheWindowOpenWithTheChoices) {
    auto w = pencere();
    w->show();
    w->_bildirim->setChecked(false);
    // The data folder cannot be made: a file stands where it should be.
    vesk::test::veri_dizinini_temizle();
    // A file at the data folder's path makes creating the folder fail, which makes the save on OK
    // fail.
    dosya_yaz(ay::VERI_DIZINI(), "engel");
    QSignalSpy bitti(w.get(), &QDialog::finished);
    dugme(*w, QDialogButtonBox::Ok)->click();
    // No finished signal means the dialog was not closed, so the user can retry with their choices
    // intact.
    EXPECT_EQ(bitti.count(), 0);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(sorucu.turden("uyari").size(), 1u);
    const auto uyari = sorucu.turden("uyari").front();
    EXPECT_EQ(uyari.ebeveyn, w.get());
    EXPECT_EQ(uyari.baslik, D("ayarlar.baslik"));
    EXPECT_TRUE(uyari.metin.startsWith("Your settings could not be saved: ")) << uyari.metin.toStdString();
    EXPECT_EQ(kutular(*w), (std::vector<bool>{false, true, false}));

    // Once the folder can be made again, OK stores all three.
    ASSERT_TRUE(QFile::remove(ay::VERI_DIZINI()));
    // The second OK succeeds after the obstacle is removed; the warning count stays at one, so a
    // successful save shows no warning.
    dugme(*w, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(bitti.count(), 1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(tercih("bildirim_acik"));
    EXPECT_EQ(sorucu.turden("uyari").size(), 1u);
}

// --- Update check ---------------------------------------------------------------------

TEST_F(AyarlarTesti, WithoutAnUpdateAddressTheControlsAreOffButTheValueIsKept) {
    // No denetim() call here, so the hook has no address; the stored true must still be shown and
    // written back, even though the box is disabled.
    ay::ayar_yaz("guncelleme_acik", true);
    auto w = pencere();
    EXPECT_FALSE(w->_guncelleme->isEnabled());
    EXPECT_FALSE(w->_kontrol->isEnabled());
    EXPECT_TRUE(w->_guncelleme->isChecked());
    EXPECT_EQ(w->_durum->text(), D("ayarlar.adres_yok"));
    dugme(*w, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(ay::ayarlari_oku()["guncelleme_acik"], true);
}

TEST_F(AyarlarTesti, CheckOutcomes) {
    SahteAcici acici;
    const struct {
        const char* ad;
        std::function<std::optional<YeniSurum>()> sonuc;
        // The order of events for Yes and No rows is checked through soru_aninda, which the queued
        // answer fills with the status line at the moment the question is asked.
        int cevap;  // -1: no question expected, 0: No, 1: Yes
        QString durum;
        bool acilir;
    } tablo[] = {
        {"error", [] () -> std::optional<YeniSurum> { throw GuncellemeHatasi("Connection refused"); }, -1,
         "The check failed: Connection refused", false},
        {"refused address",
         [] () -> std::optional<YeniSurum> { throw GuncellemeHatasi("guvensiz indirme adresi: http://x.example.org"); },
         -1, "The check failed: guvensiz indirme adresi: http://x.example.org", false},
        {"up to date", [] { return std::optional<YeniSurum>(); }, -1, D("ayarlar.guncel"), false},
        {"newer, No", [] { return std::optional<YeniSurum>(YeniSurum{"1.2.0", "https://example.org/indir"}); }, 0,
         "Version 1.2.0 is available.", false},
        {"newer, Yes", [] { return std::optional<YeniSurum>(YeniSurum{"1.2.0", "https://example.org/indir"}); }, 1,
         "Version 1.2.0 is available.", true},
    };
    for (const auto& s : tablo) {
        SCOPED_TRACE(s.ad);
        sorucu.cagrilar.clear();
        acici.acilanlar.clear();
        denetim(s.sonuc);
        auto w = pencere();
        EXPECT_TRUE(w->_kontrol->isEnabled());
        QString soru_aninda;
        if (s.cevap >= 0) {
            // The answer is queued before the click because the question is asked from the answer
            // callback during denetle_ve_bekle; w is captured by reference and is set before the
            // click.
            sorucu.cevaplar.push_back([&, evet = s.cevap == 1] {
                soru_aninda = w->_durum->text();
                return evet;
            });
        }
        denetle_ve_bekle(*w);
        EXPECT_EQ(*gelen_adres, QString::fromUtf8(ADRES));
        EXPECT_EQ(w->_durum->text(), s.durum);
        // The status line is plain text, so an error message from outside is never read as markup.
        EXPECT_EQ(w->_durum->textFormat(), Qt::PlainText);
        const auto sorular = sorucu.turden("soru");
        if (s.cevap < 0) {
            EXPECT_TRUE(sorular.empty());
        } else {
            ASSERT_EQ(sorular.size(), 1u);
            EXPECT_EQ(sorular[0].baslik, D("ayarlar.guncelleme"));
            EXPECT_EQ(sorular[0].metin, D("guncelleme.indir_soru", {{"surum", "1.2.0"}}));
            EXPECT_EQ(sorular[0].ebeveyn, w.get());
            // The status line is set before the question appears.
            EXPECT_EQ(soru_aninda, s.durum);
        }
        // Only the Yes row may open the download address; an error, an up-to-date answer or No
        // opens nothing.
        EXPECT_EQ(acici.acilanlar, s.acilir ? QList<QUrl>{QUrl("https://example.org/indir")} : QList<QUrl>{});
        EXPECT_TRUE(sorucu.turden("uyari").empty());
    }
}

TEST_F(AyarlarTesti, AnErrorTextFromOutsideIsCutForTheStatusLine) {
    // An error message of about 5000 characters; the status line must keep its start and stay
    // under 400 characters.
    const std::string uzun = "guvensiz indirme adresi: http://" + std::string(5000, 'a');
    denetim([uzun]() -> std::optional<YeniSurum> { throw GuncellemeHatasi(uzun); });
    auto w = pencere();
    denetle_ve_bekle(*w);
    EXPECT_TRUE(w->_durum->text().startsWith("The check failed: guvensiz indirme adresi: http://aaa"));
    EXPECT_LT(w->_durum->text().size(), 400);
}

TEST_F(AyarlarTesti, WhileTheCheckRunsOnlyItsButtonIsDisabledAndItWaitsBehindEarlierJobs) {
    auto kapi = std::make_shared<Kapi>();
    denetim([] { return std::optional<YeniSurum>(); }, kapi);
    // A job of the main window is still on the worker.
    auto onceki = std::make_shared<Kapi>();
    bool onceki_bitti = false;
    // The earlier job blocks on its own gate, so the check submitted later has to wait behind it
    // on the worker.
    isci.calistir([onceki]() -> std::any { onceki->bekle(); return {}; },
                  [&](std::any, std::exception_ptr) { onceki_bitti = true; }, true);

    auto w = pencere();
    w->show();
    w->_kontrol->click();
    // While the check runs, only its button is disabled; every other control tested below stays
    // usable.
    EXPECT_FALSE(w->_kontrol->isEnabled());
    EXPECT_EQ(w->_durum->text(), D("ayarlar.kontrol_ediliyor"));
    EXPECT_TRUE(w->_bildirim->isEnabled());
    EXPECT_TRUE(w->_ozet->isEnabled());
    EXPECT_TRUE(w->_guncelleme->isEnabled());
    EXPECT_TRUE(metinli(*w, D("ayarlar.istatistik_sifirla"))->isEnabled());
    EXPECT_TRUE(metinli(*w, D("hakkinda.baslik"))->isEnabled());
    EXPECT_TRUE(dugme(*w, QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(dugme(*w, QDialogButtonBox::Cancel)->isEnabled());

    onceki->ac();
    ASSERT_TRUE(olay_dongusu([&] { return onceki_bitti; }));
    EXPECT_EQ(w->_durum->text(), D("ayarlar.kontrol_ediliyor"));
    // The earlier job has finished, but the check is still held on its gate, so the fake has not
    // counted a call yet.
    EXPECT_EQ(*cagri_sayisi, 0);

    kapi->ac();
    ASSERT_TRUE(olay_dongusu([&] { return w->_kontrol->isEnabled(); }, 10000));
    EXPECT_EQ(w->_durum->text(), D("ayarlar.guncel"));
}

TEST_F(AyarlarTesti, AResultArrivingAfterTheWindowIsGoneReachesNothing) {
    // Destroyed: the worker drops the outcome (run under the address sanitizer).
    {
        auto kapi = std::make_shared<Kapi>();
        denetim([] { return std::optional<YeniSurum>(YeniSurum{"9.0", "https://example.org/indir"}); }, kapi);
        auto w = pencere();
        w->_kontrol->click();
        // The window is destroyed while the check is held; sonrakini_bekle then proves that the
        // outcome was delivered or dropped without a question being asked.
        w.reset();
        kapi->ac();
        sonrakini_bekle();
        EXPECT_EQ(*cagri_sayisi, 1);
        EXPECT_TRUE(sorucu.cagrilar.empty());
    }
    // Closed but still alive (its owner keeps it): no question over a window
    // the user has left, and nothing changes in it.
    {
        auto kapi = std::make_shared<Kapi>();
        denetim([] { return std::optional<YeniSurum>(YeniSurum{"9.0", "https://example.org/indir"}); }, kapi);
        auto w = pencere();
        w->show();
        w->_kontrol->click();
        dugme(*w, QDialogButtonBox::Cancel)->click();
        kapi->ac();
        sonrakini_bekle();
        // The counter is shared across both blocks in this test, so the second check brings it to
        // 2.
        EXPECT_EQ(*cagri_sayisi, 2);
        EXPECT_TRUE(sorucu.cagrilar.empty());
        // The status line still shows the running text because a closed window takes nothing from
        // the late outcome.
        EXPECT_EQ(w->_durum->text(), D("ayarlar.kontrol_ediliyor"));
    }
}

// --- History reset and about ----------------------------------------------------------

TEST_F(AyarlarTesti, ResetAsksThenDeletes) {
    // Var creates a history file, Yok leaves none, and Silinemez puts a non-empty folder at the
    // history path so that deleting it fails.
    enum class Dosya { Var, Yok, Silinemez };
    const struct {
        const char* ad;
        Dosya dosya;
        bool evet;
        bool silinmis;    // the history is gone afterwards
        bool cagrildi;    // istatistik_silindi was called
        bool uyari;
    } tablo[] = {
        {"No", Dosya::Var, false, false, false, false},
        {"Yes", Dosya::Var, true, true, true, false},
        {"Yes without a file", Dosya::Yok, true, true, true, false},
        {"Yes, delete fails", Dosya::Silinemez, true, false, false, true},
    };
    for (const auto& s : tablo) {
        SCOPED_TRACE(s.ad);
        vesk::test::veri_dizinini_temizle();
        sorucu.cagrilar.clear();
        if (s.dosya == Dosya::Var) dosya_yaz(ay::GECMIS_DOSYASI(), R"({"oturumlar": []})");
        // A folder with something in it cannot be unlinked, not even by root.
        if (s.dosya == Dosya::Silinemez) dosya_yaz(ay::GECMIS_DOSYASI() + "/icerik", "x");
        int cagri = 0;
        auto w = pencere([&] { ++cagri; });
        // The answer is queued before the click because the fake asker takes its answer from this
        // queue when the question is asked.
        s.evet ? sorucu.evet() : sorucu.hayir();
        metinli(*w, D("ayarlar.istatistik_sifirla"))->click();

        const auto sorular = sorucu.turden("soru");
        ASSERT_EQ(sorular.size(), 1u);
        EXPECT_EQ(sorular[0].baslik, D("ayarlar.veri"));
        EXPECT_EQ(sorular[0].metin, D("ayarlar.sifirla_soru"));
        EXPECT_EQ(sorular[0].ebeveyn, w.get());
        EXPECT_EQ(!QFileInfo::exists(ay::GECMIS_DOSYASI()), s.silinmis);
        // The callback runs only after a successful delete, including when there was no file to
        // delete; a failed delete gives a warning instead.
        EXPECT_EQ(cagri, s.cagrildi ? 1 : 0);
        const auto uyarilar = sorucu.turden("uyari");
        ASSERT_EQ(uyarilar.size(), s.uyari ? 1u : 0u);
        if (s.uyari) {
            EXPECT_EQ(uyarilar[0].baslik, D("ayarlar.veri"));
            EXPECT_TRUE(uyarilar[0].metin.startsWith("Your session history could not be deleted: "));
        }
        // A reset is done at once, whatever button closes the window later.
        dugme(*w, QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(!QFileInfo::exists(ay::GECMIS_DOSYASI()), s.silinmis);
    }
}

TEST_F(AyarlarTesti, ResetWorksWithoutACallback) {
    dosya_yaz(ay::GECMIS_DOSYASI(), R"({"oturumlar": []})");
    auto w = pencere();
    // Without a callback, a confirmed reset still deletes the history.
    sorucu.evet();
    metinli(*w, D("ayarlar.istatistik_sifirla"))->click();
    EXPECT_FALSE(QFileInfo::exists(ay::GECMIS_DOSYASI()));
}

TEST_F(AyarlarTesti, TheAboutButtonOpensTheAboutWindowOverThisOne) {
    auto w = pencere();
    w->_ozet->setChecked(false);
    QPointer<QDialog> acilan;
    // The fake runs the dialog in place of showing it and keeps a guarded pointer to it, so the
    // test can check afterwards that the dialog has been destroyed.
    sorucu.diyalog = [&](QDialog& d) {
        acilan = &d;
        EXPECT_NE(qobject_cast<HakkindaPenceresi*>(&d), nullptr);
        return static_cast<int>(QDialog::Rejected);
    };
    metinli(*w, D("hakkinda.baslik"))->click();
    const auto diyaloglar = sorucu.turden("diyalog");
    ASSERT_EQ(diyaloglar.size(), 1u);
    EXPECT_EQ(diyaloglar[0].ebeveyn, w.get());
    EXPECT_EQ(diyaloglar[0].baslik, D("hakkinda.baslik"));
    // Built for this opening only, and the unsaved choice is still there.
    EXPECT_TRUE(acilan.isNull());
    EXPECT_FALSE(w->_ozet->isChecked());
}

TEST_F(AyarlarTesti, Layout) {
    auto w = pencere();
    EXPECT_EQ(w->windowTitle(), D("ayarlar.baslik"));
    EXPECT_EQ(w->minimumWidth(), 460);
    bool surum_var = false;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        // The product name sits between Unicode isolate marks, and the label must carry the
        // "soluk" object name that its styling depends on.
        if (l->text() == u"\u2068Varnoquill\u2069 version 1.1.2") surum_var = l->objectName() == "soluk";
    }
    EXPECT_TRUE(surum_var);
    EXPECT_EQ(dugme(*w, QDialogButtonBox::Ok) != nullptr, true);
    EXPECT_EQ(w->findChild<QDialogButtonBox*>()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// The version line begins with the product's Latin name. In Arabic it must
// still read right to left, from the right edge, as the translation is
// written.
TEST_F(AyarlarTesti, TheVersionLineFollowsTheLanguageNotTheLatinNameItBeginsWith) {
    for (const char* kod : {"en", "ar"}) {
        SCOPED_TRACE(kod);
        // The application language is switched before each window is built; the test restores
        // English at the end so later tests see English texts.
        vesk::arayuz::dil::uygula(vesk::test::uygulama(), kod);
        const bool sagdan_sola = QString::fromLatin1(kod) == "ar";
        auto w = pencere();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QLabel* surum = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            // The version label is found by the version string, which is the same in both
            // languages.
            if (l->text().contains(QLatin1String(ay::SURUM))) surum = l;
        }
        ASSERT_NE(surum, nullptr);
        EXPECT_EQ(surum->text().isRightToLeft(), sagdan_sola);
        vesk::test::bastan_baslar(*surum, sagdan_sola, 40);
    }
    vesk::arayuz::dil::uygula(vesk::test::uygulama(), "en");
}

TEST_F(AyarlarTesti, Screenshots) {
    vesk::test::iki_dilde_kaydet("ayarlar", [this] { return pencere(); });
    // With an update address and the outcome of a check in the status line.
    denetim([] { return std::optional<YeniSurum>(YeniSurum{"1.2.0", "https://example.org/indir"}); });
    vesk::test::iki_dilde_kaydet("ayarlar_guncelleme", [this] {
        auto w = pencere();
        // _kontrol_bitti is called directly with a failure, so the screenshot shows an error in
        // the status line without running the worker.
        w->_kontrol_bitti(std::nullopt, std::make_exception_ptr(GuncellemeHatasi(
                                            "Host guncelleme.example.org not found")));
        return w;
    });
}
