#pragma once
// EN 16931 business rules as XPath checks on an e-invoice document, written
// from the public rule texts (BR, BR-CO, BR-CL and the VAT category rules),
// plus what a reader refuses outright (an empty element, a placeholder).
// Element names carry the document's own prefixes (rsm, ram, udt).

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace juv::zf_test {

// A rule: every node the context selects must pass the test. Tests run with
// $cat and $rate bound to the context's own CategoryCode and
// RateApplicablePercent (empty and 0 where it has none).
struct Rule {
  const char* id;
  std::string context;
  std::string test;
};

inline const std::string kRoot = "/rsm:CrossIndustryInvoice";
inline const std::string kLines =
    kRoot + "/rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem";
inline const std::string kAgreement =
    kRoot + "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement";
inline const std::string kSettle =
    kRoot + "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement";
inline const std::string kSum = kSettle + "/ram:SpecifiedTradeSettlementHeaderMonetarySummation";
inline const std::string kDocAllowances =
    kSettle + "/ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='false']";
inline const std::string kDocCharges =
    kSettle + "/ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='true']";
inline const std::string kLineTax = "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax";
inline const std::string kLineNet =
    "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeSettlementLineMonetarySummation/"
    "ram:LineTotalAmount";
inline const std::string kGross = "ram:SpecifiedLineTradeAgreement/ram:GrossPriceProductTradePrice";
inline const std::string kNet =
    "ram:SpecifiedLineTradeAgreement/ram:NetPriceProductTradePrice/ram:ChargeAmount";
inline const std::string kSellerTax =
    kAgreement + "/ram:SellerTradeParty/ram:SpecifiedTaxRegistration/ram:ID";
inline const std::string kBuyerTax =
    kAgreement + "/ram:BuyerTradeParty/ram:SpecifiedTaxRegistration/ram:ID";

// Two amounts of two decimals are equal.
inline std::string Same(const std::string& a, const std::string& b) {
  return "round((" + a + ") * 100) = round((" + b + ") * 100)";
}
inline std::string Present(const std::string& path) {
  return "normalize-space(" + path + ") != ''";
}
// The lines (or entries) of the context's category and rate.
inline std::string OfKey(const std::string& set, const std::string& tax) {
  return set + "[" + tax + "[ram:CategoryCode = $cat and ram:RateApplicablePercent = $rate]]";
}
inline std::string LinesWith(const std::string& category) {
  return kLines + "[" + kLineTax + "/ram:CategoryCode = '" + category + "']";
}

inline const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      // Document.
      {"BR-01", kRoot,
       Present(
           "rsm:ExchangedDocumentContext/ram:GuidelineSpecifiedDocumentContextParameter/ram:ID")},
      {"BR-02", kRoot, Present("rsm:ExchangedDocument/ram:ID")},
      {"BR-03", kRoot, Present("rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString")},
      {"BR-04", kRoot, Present("rsm:ExchangedDocument/ram:TypeCode")},
      {"BR-CL-01", kRoot,
       "contains(' 380 381 384 389 ', concat(' ', rsm:ExchangedDocument/ram:TypeCode, ' '))"},
      {"BR-05", kRoot, Present(kSettle + "/ram:InvoiceCurrencyCode")},
      {"BR-06", kRoot, Present(kAgreement + "/ram:SellerTradeParty/ram:Name")},
      {"BR-07", kRoot, Present(kAgreement + "/ram:BuyerTradeParty/ram:Name")},
      {"BR-08", kRoot, "count(" + kAgreement + "/ram:SellerTradeParty/ram:PostalTradeAddress) = 1"},
      {"BR-09", kRoot,
       Present(kAgreement + "/ram:SellerTradeParty/ram:PostalTradeAddress/ram:CountryID")},
      {"BR-10", kRoot, "count(" + kAgreement + "/ram:BuyerTradeParty/ram:PostalTradeAddress) = 1"},
      {"BR-11", kRoot,
       Present(kAgreement + "/ram:BuyerTradeParty/ram:PostalTradeAddress/ram:CountryID")},
      {"BR-12", kRoot, Present(kSum + "/ram:LineTotalAmount")},
      {"BR-13", kRoot, Present(kSum + "/ram:TaxBasisTotalAmount")},
      {"BR-14", kRoot, Present(kSum + "/ram:GrandTotalAmount")},
      {"BR-15", kRoot, Present(kSum + "/ram:DuePayableAmount")},
      {"BR-16", kRoot, "count(" + kLines + ") > 0"},
      {"BR-CO-10", kRoot,
       Same(kSum + "/ram:LineTotalAmount", "sum(" + kLines + "/" + kLineNet + ")")},
      {"BR-CO-11", kRoot,
       Same(kSum + "/ram:AllowanceTotalAmount", "sum(" + kDocAllowances + "/ram:ActualAmount)")},
      {"BR-CO-12", kRoot,
       Same(kSum + "/ram:ChargeTotalAmount", "sum(" + kDocCharges + "/ram:ActualAmount)")},
      {"BR-CO-13", kRoot,
       Same(kSum + "/ram:TaxBasisTotalAmount", kSum + "/ram:LineTotalAmount - " + kSum +
                                                   "/ram:AllowanceTotalAmount + " + kSum +
                                                   "/ram:ChargeTotalAmount")},
      {"BR-CO-14", kRoot,
       Same(kSum + "/ram:TaxTotalAmount",
            "sum(" + kSettle + "/ram:ApplicableTradeTax/ram:CalculatedAmount)")},
      {"BR-CO-15", kRoot,
       Same(kSum + "/ram:GrandTotalAmount",
            kSum + "/ram:TaxBasisTotalAmount + " + kSum + "/ram:TaxTotalAmount")},
      {"BR-CO-16", kRoot,
       Same(kSum + "/ram:DuePayableAmount",
            kSum + "/ram:GrandTotalAmount - " + kSum + "/ram:TotalPrepaidAmount")},
      {"BR-CO-18", kRoot, "count(" + kSettle + "/ram:ApplicableTradeTax) > 0"},
      {"BR-CO-25", kRoot,
       "not(" + kSum + "/ram:DuePayableAmount > 0) or " + kSettle +
           "/ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime or " +
           Present(kSettle + "/ram:SpecifiedTradePaymentTerms/ram:Description")},
      {"BR-CO-26", kRoot,
       Present(kAgreement + "/ram:SellerTradeParty/ram:ID") + " or " +
           Present(kAgreement + "/ram:SellerTradeParty/ram:SpecifiedLegalOrganization/ram:ID") +
           " or " + kSellerTax + "[@schemeID = 'VA']"},
      {"BR-S-02", kRoot,
       "not(" + LinesWith("S") + ") or " + kSellerTax + "[@schemeID = 'VA' or @schemeID = 'FC']"},
      {"BR-E-02", kRoot,
       "not(" + LinesWith("E") + ") or " + kSellerTax + "[@schemeID = 'VA' or @schemeID = 'FC']"},
      {"BR-AE-02", kRoot,
       "not(" + LinesWith("AE") + ") or (" + kSellerTax + "[@schemeID = 'VA'] and (" + kBuyerTax +
           "[@schemeID = 'VA'] or " + kAgreement +
           "/ram:BuyerTradeParty/ram:SpecifiedLegalOrganization/ram:ID))"},
      // Lines.
      {"BR-21", kLines, Present("ram:AssociatedDocumentLineDocument/ram:LineID")},
      {"BR-22", kLines, Present("ram:SpecifiedLineTradeDelivery/ram:BilledQuantity")},
      {"BR-23", kLines, Present("ram:SpecifiedLineTradeDelivery/ram:BilledQuantity/@unitCode")},
      {"BR-24", kLines, Present(kLineNet)},
      {"BR-25", kLines, Present("ram:SpecifiedTradeProduct/ram:Name")},
      {"BR-26", kLines, Present(kNet)},
      {"BR-27", kLines, kNet + " >= 0"},
      {"BR-28", kLines, "not(" + kGross + ") or " + kGross + "/ram:ChargeAmount >= 0"},
      // Gross price less the price discount is the net price (BT-148 − BT-147 = BT-146).
      {"BT-146", kLines,
       "not(" + kGross + ") or round((" + kGross + "/ram:ChargeAmount - sum(" + kGross +
           "/ram:AppliedTradeAllowanceCharge/ram:ActualAmount)) * 10000) = round(" + kNet +
           " * 10000)"},
      {"BT-147", kLines,
       "not(" + kGross + "/ram:AppliedTradeAllowanceCharge[not(ram:ActualAmount > 0)])"},
      {"BR-CO-04", kLines, Present(kLineTax + "/ram:CategoryCode")},
      {"BR-S-05", kLines,
       kLineTax + "/ram:CategoryCode != 'S' or " + kLineTax + "/ram:RateApplicablePercent > 0"},
      {"BR-E-05", kLines,
       kLineTax + "/ram:CategoryCode != 'E' or " + kLineTax + "/ram:RateApplicablePercent = 0"},
      // Document-level allowances and charges.
      {"BR-31", kDocAllowances, "ram:ActualAmount > 0"},
      {"BR-32", kDocAllowances, Present("ram:CategoryTradeTax/ram:CategoryCode")},
      {"BR-33", kDocAllowances, Present("ram:Reason") + " or " + Present("ram:ReasonCode")},
      {"BR-S-06", kDocAllowances,
       "ram:CategoryTradeTax/ram:CategoryCode != 'S' or "
       "ram:CategoryTradeTax/ram:RateApplicablePercent > 0"},
      {"BR-36", kDocCharges, "ram:ActualAmount > 0"},
      {"BR-37", kDocCharges, Present("ram:CategoryTradeTax/ram:CategoryCode")},
      {"BR-38", kDocCharges, Present("ram:Reason") + " or " + Present("ram:ReasonCode")},
      {"BR-S-07", kDocCharges,
       "ram:CategoryTradeTax/ram:CategoryCode != 'S' or "
       "ram:CategoryTradeTax/ram:RateApplicablePercent > 0"},
      // VAT breakdown.
      {"BR-45", kSettle + "/ram:ApplicableTradeTax", Present("ram:BasisAmount")},
      {"BR-46", kSettle + "/ram:ApplicableTradeTax", Present("ram:CalculatedAmount")},
      {"BR-47", kSettle + "/ram:ApplicableTradeTax", Present("ram:CategoryCode")},
      {"BR-48", kSettle + "/ram:ApplicableTradeTax", Present("ram:RateApplicablePercent")},
      // BR-S-08, BR-E-08, BR-AE-08: the basis of a category and rate.
      {"BR-x-08", kSettle + "/ram:ApplicableTradeTax",
       Same("ram:BasisAmount",
            "sum(" + OfKey(kLines, kLineTax) + "/" + kLineNet + ") + sum(" +
                OfKey(kDocCharges, "ram:CategoryTradeTax") + "/ram:ActualAmount) - sum(" +
                OfKey(kDocAllowances, "ram:CategoryTradeTax") + "/ram:ActualAmount)")},
      // BR-CO-17, BR-S-09: the tax is the basis times the rate, rounded once.
      {"BR-CO-17", kSettle + "/ram:ApplicableTradeTax",
       "ram:CalculatedAmount * 100 - ram:BasisAmount * ram:RateApplicablePercent > -0.5001 and "
       "ram:CalculatedAmount * 100 - ram:BasisAmount * ram:RateApplicablePercent < 0.5001"},
      {"BR-E-09", kSettle + "/ram:ApplicableTradeTax", "$cat != 'E' or ram:CalculatedAmount = 0"},
      {"BR-E-10", kSettle + "/ram:ApplicableTradeTax",
       "$cat != 'E' or " + Present("ram:ExemptionReason")},
      {"BR-AE-10", kSettle + "/ram:ApplicableTradeTax",
       "$cat != 'AE' or " + Present("ram:ExemptionReason")},
      // Payment.
      {"BR-49", kSettle + "/ram:SpecifiedTradeSettlementPaymentMeans", Present("ram:TypeCode")},
      {"BR-61", kSettle + "/ram:SpecifiedTradeSettlementPaymentMeans",
       "not(ram:TypeCode = 30 or ram:TypeCode = 58) or " +
           Present("ram:PayeePartyCreditorFinancialAccount/ram:IBANID")},
      {"BR-55", kSettle + "/ram:InvoiceReferencedDocument", Present("ram:IssuerAssignedID")},
      // Parties and codes.
      {"BR-57", "//ram:ShipToTradeParty/ram:PostalTradeAddress", Present("ram:CountryID")},
      {"BR-CL-14", "//ram:CountryID",
       "string-length(.) = 2 and translate(., 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '') = ''"},
      {"BR-CO-09", "//ram:SpecifiedTaxRegistration/ram:ID[@schemeID = 'VA']",
       "translate(substring(., 1, 2), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '') = ''"},
      // What a reader refuses outright: an empty element, a placeholder.
      {"leer", "//*[not(*)]", "normalize-space(.) != ''"},
      {"Platzhalter", "//*[not(*)]", "not(contains(., '?\?'))"},
  };
  return rules;
}

// The rules the document breaks, as "id: context" texts.
inline std::vector<std::string> BrokenRules(const pugi::xml_document& doc) {
  std::vector<std::string> broken;
  pugi::xpath_variable_set vars;
  pugi::xpath_variable* cat = vars.add("cat", pugi::xpath_type_string);
  pugi::xpath_variable* rate = vars.add("rate", pugi::xpath_type_number);
  for (const Rule& rule : Rules()) {
    const pugi::xpath_query test(rule.test.c_str(), &vars);
    if (!test) {
      broken.push_back(std::string(rule.id) + ": " + test.result().description());
      continue;
    }
    for (const pugi::xpath_node& context : doc.select_nodes(rule.context.c_str())) {
      const pugi::xml_node node = context.node() ? context.node() : context.parent();
      cat->set(node.child_value("ram:CategoryCode"));
      rate->set(node.child("ram:RateApplicablePercent").text().as_double(0));
      if (!test.evaluate_boolean(context)) {
        broken.push_back(std::string(rule.id) + ": " + node.path() + " " + node.child_value());
      }
    }
  }
  return broken;
}

}  // namespace juv::zf_test
