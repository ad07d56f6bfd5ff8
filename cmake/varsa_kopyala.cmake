# cmake -DKAYNAK=<folder> -DHEDEF=<folder> -P varsa_kopyala.cmake
# Copies the contents of KAYNAK into HEDEF when KAYNAK exists. A data tree
# that has no files yet is not in a fresh checkout at all, and that must not
# break the build.
file(MAKE_DIRECTORY "${HEDEF}")
if(IS_DIRECTORY "${KAYNAK}")
  file(COPY "${KAYNAK}/" DESTINATION "${HEDEF}")
endif()
