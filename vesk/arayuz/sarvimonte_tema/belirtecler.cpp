#include "vesk/arayuz/sarvimonte_tema/belirtecler.h"

namespace vesk::arayuz::sarvimonte_tema {

const Belirtecler ACIK{
    QStringLiteral("#3A7BFD"),  // vurgu
    QStringLiteral("#2B62D9"),  // vurgu_dolgu
    QStringLiteral("#FFFFFF"),  // vurgu_dolgu_metin
    QStringLiteral("#EAF1FF"),  // vurgu_acik
    QStringLiteral("#0F141B"),  // metin
    QStringLiteral("#566171"),  // metin_soluk
    QStringLiteral("#FFFFFF"),  // zemin
    QStringLiteral("#F5F7FA"),  // zemin_alt
    QStringLiteral("#E2E7EE"),  // cizgi
    QStringLiteral("#1A7F4B"),  // olumlu
    QStringLiteral("#9A5B00"),  // uyari
    QStringLiteral("#B4232A"),  // olumsuz
};

const Belirtecler KOYU{
    QStringLiteral("#8AB4FF"),  // vurgu
    QStringLiteral("#8AB4FF"),  // vurgu_dolgu
    QStringLiteral("#0B1017"),  // vurgu_dolgu_metin
    QStringLiteral("#16233A"),  // vurgu_acik
    QStringLiteral("#EEF2F7"),  // metin
    QStringLiteral("#9AA7B6"),  // metin_soluk
    QStringLiteral("#0B1017"),  // zemin
    QStringLiteral("#121923"),  // zemin_alt
    QStringLiteral("#253041"),  // cizgi
    QStringLiteral("#4CC38A"),  // olumlu
    QStringLiteral("#F0B34A"),  // uyari
    QStringLiteral("#FF7B80"),  // olumsuz
};

}  // namespace vesk::arayuz::sarvimonte_tema
