// The background worker of the user interface, so that slow work (the logon
// task tool, the running-program list, the update check) never freezes a
// window. Jobs queue up on a single thread of the worker's own and run in the
// order given; the window hears of each outcome through the job's callback,
// on its own thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace vesk::arayuz::isci {

class Isci : public QObject {
    Q_OBJECT
public:
    // A job: runs on the worker's thread, never touches widgets. A job with
    // nothing to return returns an empty std::any.
    using Is = std::function<std::any()>;
    // Called on the user-interface thread with (result, none) when the job
    // returned, or (empty, the exception) when it threw.
    using GeriCagri = std::function<void(std::any sonuc, std::exception_ptr hata)>;

    explicit Isci(QObject* ebeveyn = nullptr);
    // Queued jobs are dropped, a running one finishes on its own, and no
    // callback of this worker is called any more. Does not wait for the job.
    ~Isci() override;

    Isci(const Isci&) = delete;
    Isci& operator=(const Isci&) = delete;

    // Queues fn and returns at once. Every job gets its callback, one call
    // only, and never before the callbacks of jobs queued earlier. arka_plan marks a job the user
    // did not start; it runs and reports like any other. With a baglam, the
    // callback is skipped when that object has been destroyed by the time
    // the outcome arrives (a window closed meanwhile).
    void calistir(Is fn, GeriCagri geri_cagri, bool arka_plan = false, const QObject* baglam = nullptr);

    // Blocks until no job is queued or running, or until ms milliseconds have
    // passed (a negative ms waits without limit). True when all finished in
    // time. Whatever is left keeps running; callbacks are held back while it
    // blocks and arrive with the next turn of the event loop.
    bool bekle(int ms = 5000);

private:
    struct Bekleyen {
        GeriCagri geri_cagri;
        bool baglamli = false;
        QPointer<const QObject> baglam;
    };
    struct Ortak;

    // Delivery of one outcome, on the user-interface thread.
    void _teslim(std::uint64_t no, std::any sonuc, std::exception_ptr hata);
    static void calis(std::shared_ptr<Ortak> ortak);

    std::shared_ptr<Ortak> ortak_;
    std::thread iplik_;
    std::map<std::uint64_t, Bekleyen> _bekleyenler;
    std::uint64_t _sayac = 0;
};

// The message text of an error delivered to a callback: what() of a standard
// exception, a fixed text for anything else, empty for no error.
QString hata_metni(const std::exception_ptr& hata);

}  // namespace vesk::arayuz::isci
