#include "vesk/arayuz/isci.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <utility>

namespace vesk::arayuz::isci {

// What the worker's thread and the user-interface side share. The thread
// holds it too, so a thread that outlives its worker still has it.
struct Isci::Ortak {
    std::mutex kilit;
    std::condition_variable is_var;  // a job arrived, or the worker is going
    std::condition_variable bitti;   // the queue ran empty and no job runs
    std::deque<std::pair<std::uint64_t, Is>> kuyruk;
    bool calisiyor = false;  // a job is running now
    bool dur = false;
    // The receiver of outcomes; cleared under the lock when the worker goes,
    // so no outcome is posted to a worker that is being destroyed.
    Isci* isci = nullptr;
};

Isci::Isci(QObject* ebeveyn) : QObject(ebeveyn), ortak_(std::make_shared<Ortak>()) { ortak_->isci = this; }

Isci::~Isci() {
    std::deque<std::pair<std::uint64_t, Is>> atilanlar;
    bool is_suruyor = false;
    {
        std::lock_guard kilit(ortak_->kilit);
        ortak_->isci = nullptr;
        ortak_->dur = true;
        atilanlar.swap(ortak_->kuyruk);
        is_suruyor = ortak_->calisiyor;
    }
    ortak_->is_var.notify_all();
    ortak_->bitti.notify_all();
    if (iplik_.joinable()) {
        // A running job may take many seconds (the logon task tool, the
        // update check); the window that owns us must not hang on it. The
        // thread ends by itself after that job and reports nothing.
        if (is_suruyor) {
            iplik_.detach();
        } else {
            iplik_.join();
        }
    }
    // Outcomes posted before the receiver was cleared are dropped by Qt
    // together with this object.
}

void Isci::calistir(Is fn, GeriCagri geri_cagri, bool arka_plan, const QObject* baglam) {
    // Both kinds of job share the one queue; the mark changes nothing here.
    Q_UNUSED(arka_plan);
    const std::uint64_t no = _sayac++;
    Bekleyen bekleyen;
    bekleyen.geri_cagri = std::move(geri_cagri);
    bekleyen.baglamli = baglam != nullptr;
    bekleyen.baglam = baglam;
    _bekleyenler.emplace(no, std::move(bekleyen));
    {
        std::lock_guard kilit(ortak_->kilit);
        ortak_->kuyruk.emplace_back(no, std::move(fn));
    }
    ortak_->is_var.notify_one();
    if (!iplik_.joinable()) {
        iplik_ = std::thread(&Isci::calis, ortak_);
    }
}

void Isci::calis(std::shared_ptr<Ortak> ortak) {
    pthread_setname_np(pthread_self(), "isci");
    std::unique_lock kilit(ortak->kilit);
    for (;;) {
        ortak->is_var.wait(kilit, [&] { return ortak->dur || !ortak->kuyruk.empty(); });
        if (ortak->dur) break;
        auto [no, fn] = std::move(ortak->kuyruk.front());
        ortak->kuyruk.pop_front();
        ortak->calisiyor = true;
        kilit.unlock();

        std::any sonuc;
        std::exception_ptr hata;
        try {
            sonuc = fn ? fn() : std::any{};
        } catch (...) {
            sonuc.reset();
            hata = std::current_exception();
        }
        // The job's captures go here, on this thread, before the report.
        fn = nullptr;

        kilit.lock();
        if (Isci* isci = ortak->isci) {
            // Queued to the worker's (user-interface) thread; events posted
            // from one thread arrive in the order they were posted.
            QMetaObject::invokeMethod(
                isci,
                [isci, no = no, sonuc = std::move(sonuc), hata = std::move(hata)]() mutable {
                    isci->_teslim(no, std::move(sonuc), std::move(hata));
                },
                Qt::QueuedConnection);
        }
        ortak->calisiyor = false;
        if (ortak->kuyruk.empty()) ortak->bitti.notify_all();
    }
}

void Isci::_teslim(std::uint64_t no, std::any sonuc, std::exception_ptr hata) {
    const auto yer = _bekleyenler.find(no);
    if (yer == _bekleyenler.end()) return;
    // Taken out before the call: a callback that submits a new job, or
    // throws, leaves the table consistent.
    Bekleyen bekleyen = std::move(yer->second);
    _bekleyenler.erase(yer);
    if (bekleyen.baglamli && bekleyen.baglam.isNull()) return;
    if (bekleyen.geri_cagri) bekleyen.geri_cagri(std::move(sonuc), std::move(hata));
}

bool Isci::bekle(int ms) {
    std::unique_lock kilit(ortak_->kilit);
    const auto bos_mu = [this] { return ortak_->kuyruk.empty() && !ortak_->calisiyor; };
    if (ms < 0) {
        ortak_->bitti.wait(kilit, bos_mu);
        return true;
    }
    return ortak_->bitti.wait_for(kilit, std::chrono::milliseconds(ms), bos_mu);
}

QString hata_metni(const std::exception_ptr& hata) {
    if (!hata) return {};
    try {
        std::rethrow_exception(hata);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace vesk::arayuz::isci
