// Inode flags that even root must respect: a folder whose entries may not
// change (immutable) or a file that may only grow (append-only). Tests use
// them to make a file impossible to delete for a process running as root.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vesk::test {

// Sets one flag while it lives and clears it again at its end. tamam() is
// false when the file system or the process's rights do not allow it.
class DosyaBayragi {
public:
    DosyaBayragi(const QString& yol, int bayrak) : yol_(QFile::encodeName(yol)), bayrak_(bayrak) {
        tamam_ = degistir(true);
    }
    ~DosyaBayragi() { kaldir(); }
    DosyaBayragi(const DosyaBayragi&) = delete;
    DosyaBayragi& operator=(const DosyaBayragi&) = delete;

    bool tamam() const { return tamam_; }
    void kaldir() {
        if (tamam_) degistir(false);
        tamam_ = false;
    }

private:
    bool degistir(bool acik) {
        const int fd = ::open(yol_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int bayraklar = 0;
        bool sonuc = ::ioctl(fd, FS_IOC_GETFLAGS, &bayraklar) == 0;
        if (sonuc) {
            bayraklar = acik ? (bayraklar | bayrak_) : (bayraklar & ~bayrak_);
            sonuc = ::ioctl(fd, FS_IOC_SETFLAGS, &bayraklar) == 0;
        }
        ::close(fd);
        return sonuc;
    }

    QByteArray yol_;
    int bayrak_;
    bool tamam_ = false;
};

}  // namespace vesk::test
