#include "framework/business/cards/card_number_star.h"

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/business/cards/card_masks.h"
#include "framework/business/hex_cipher.h"
#include "framework/business/record_fields.h"
#include "framework/util/logs.h"
#include "platform/base/value.h"
#include "platform/xbase/text_functions.h"

namespace juv {

std::string StoredCardNumber(std::string_view alias) {
  const std::string kk_nr = fields::Text(alias, "KK_NR");
  if (!oMainWindow().lCryptCreditCard || !fields::Has(alias, "KK_CRYPTNR")) return kk_nr;
  const std::string blanks(fields::Width(alias, "KK_NR"), ' ');
  const std::string hex = plat::xbase::Trim(fields::Text(alias, "KK_CRYPTNR"));
  if (hex.empty()) return blanks;
  plat::Result<std::string> number = JUV_Hex_DeCrypt(hex);
  if (!number.ok()) {
    // Only the account goes to the log: the stored text is the card number.
    JUV_SYSLOG(std::vector<std::string>{"KK_CRYPTNR nicht entschlüsselbar: " + std::string(alias) +
                                        " Konto " +
                                        plat::xbase::AllTrim(fields::Text(alias, "KONTO"))});
    return blanks;
  }
  return *number;
}

std::string JUV_GET_KREDITKARTE_NR_STERN(std::string_view alias, std::string_view key) {
  const long saved = fields::Recno(alias);
  if (!LESEN(alias, 1, plat::Value(key))) fields::GoPastEnd(alias);
  const std::string masked = MaskCardNumber(StoredCardNumber(alias));
  fields::SelectAndGoto(alias, saved);
  return masked;
}

}  // namespace juv
