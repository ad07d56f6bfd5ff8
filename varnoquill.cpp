// The executable. Hiding a console window that was made for this process
// alone and taking the current folder out of the library search path have
// nothing to do on Linux; a missing standard stream is opened on /dev/null
// before anything else runs.
#include "vesk/main.h"

int main(int argc, char** argv) {
    vesk::main::standart_akislari_tamamla();
    return vesk::main::main(argc, argv);
}
