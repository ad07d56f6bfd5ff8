#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the full suite, then the sanitizer runs of the modules they guard.
set -euo pipefail
source "$(dirname "$0")/.ci/ortak.sh"
eksik_paketleri_kur

is_sayisi=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Build and run all tests"
yapilandir "$kok_dizin/build" -DVESK_TESTLER=ON -DVESK_OLCUM=ON
cmake --build "$kok_dizin/build" -j "$is_sayisi"
ctest --test-dir "$kok_dizin/build" -j "$is_sayisi" --timeout 300

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
yapilandir "$kok_dizin/build-asan" -DVESK_SANITIZER=address -DCMAKE_BUILD_TYPE=Debug
cmake --build "$kok_dizin/build-asan" -j "$is_sayisi"
ctest --test-dir "$kok_dizin/build-asan" -j "$is_sayisi" --timeout 300

echo "== Fuzzing the readers of outside bytes (libFuzzer, bounded runs)"
CC=clang CXX=clang++ yapilandir "$kok_dizin/build-fuzz" -DVESK_FUZZ=ON
cmake --build "$kok_dizin/build-fuzz" -j "$is_sayisi"
# Each target works on a copy of its seeds (it adds what it finds to its
# corpus folder), so the committed seeds stay as they are. A crashing input
# lands in build-fuzz/. About 20 seconds each keeps the whole run short.
for hedef in paket surec_stat baglanti_tablosu netlink json; do
    tohum_kopyasi="$kok_dizin/build-fuzz/tohumlar/$hedef"
    rm -rf "$tohum_kopyasi"
    mkdir -p "$(dirname "$tohum_kopyasi")"
    cp -r "$kok_dizin/tests/fuzz/tohumlar/$hedef" "$tohum_kopyasi"
    echo "-- $hedef"
    "$kok_dizin/build-fuzz/bin/${hedef}_fuzz" -max_total_time=20 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$kok_dizin/build-fuzz/${hedef}-" "$tohum_kopyasi"
done

echo "== ThreadSanitizer"
yapilandir "$kok_dizin/build-tsan" -DVESK_SANITIZER=thread -DCMAKE_BUILD_TYPE=Debug
cmake --build "$kok_dizin/build-tsan" -j "$is_sayisi"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$kok_dizin/build-tsan" -j "$is_sayisi" --timeout 300

echo "All tests passed."
