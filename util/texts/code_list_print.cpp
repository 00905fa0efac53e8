#include "util/texts/code_list_print.h"

#include "framework/base/meldung.h"

namespace juv {

void StexteDrucken(STEXTE_JUVGetDialog&) {
  MELDUNG({.lines = {"Der Druck der Kennzeichen ist in dieser Version noch nicht verfügbar."},
           .title = "Druck Standardtexte",
           .picture = kPictureInfo});
}

}  // namespace juv
