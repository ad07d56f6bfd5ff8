// The executable. Until the main window lands, it reports where its data
// lives and what it can do so far.
#include "vesk/ayarlar.h"

#include <cstdio>

int main() {
    std::printf("%s %s\n", vesk::ayarlar::UYGULAMA_ADI, vesk::ayarlar::SURUM);
    std::printf("Data folder: %s\n", vesk::ayarlar::VERI_DIZINI().toLocal8Bit().constData());
    std::printf("So far this build holds the settings store and the product constants;\n"
                "the focus window, blocking and statistics are still being built.\n");
    return 0;
}
