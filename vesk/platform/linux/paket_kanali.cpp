// The system packet channel on Linux: not built yet. Until it is, opening
// fails with a text the session screen can show, so site blocking reports
// that it cannot start instead of pretending to work.
#include "vesk/platform/paket_kanali.h"

#include "vesk/ceviri.h"

namespace vesk::platform {

std::unique_ptr<PaketKanali> paket_kanali_ac(const QString& /*filtre*/) {
    throw PaketKanaliHatasi(ceviri::D(QStringLiteral("site_engelleyici.kanal_yok")).toStdString());
}

}  // namespace vesk::platform
