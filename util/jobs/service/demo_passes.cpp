#include "util/jobs/service/demo_passes.h"

#include <cmath>
#include <optional>

#include "framework/base/busy_light.h"
#include "platform/base/value.h"
#include "platform/table/field_codec.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

namespace table = plat::table;
using plat::Status;
using plat::Value;

constexpr long kFortschrittSchritt = 200;
constexpr double kFaktorStart = 0.5;
constexpr double kFaktorSchritt = 1.8;
constexpr double kFaktorGrenze = 6;
constexpr int kAnteilStart = 50;
constexpr int kAnteilSchritt = 10;
constexpr int kAnteilGrenze = 100;

std::vector<std::string> FelderOf(DemoPass pass) {
  switch (pass) {
    case DemoPass::kStatistik:
      return VstatmFelder();
    case DemoPass::kAnteilFest:
    case DemoPass::kAnteilZyklisch:
      return {"ANTEIL", "NETMIND"};
    case DemoPass::kBeteiligung:
      return {"ABRECHJN", "ANTAUF", "ANTVERV", "HK_PROZ", "AK_PROZ"};
    case DemoPass::kArtikelTantieme:
      return {"BETART", "BET_1", "BET_2", "BET_3", "BET_4"};
  }
  return {};
}

// The field positions of a pass, in the order of FelderOf.
std::vector<int> Positions(DemoPass pass, table::WorkArea& area) {
  std::vector<int> positions;
  for (const std::string& name : FelderOf(pass)) positions.push_back(*area.FieldPosition(name));
  return positions;
}

class PassRule {
 public:
  PassRule(DemoPass pass, table::WorkArea& area, DemoPassState& state)
      : pass_(pass), area_(area), state_(state), pos_(Positions(pass, area)) {
    for (int p : pos_) {
      const table::FieldDescriptor& f = area.header().fields[p - 1];
      limits_.push_back({FeldGrenze(-1e300, f.length, f.decimals),
                         FeldGrenze(1e300, f.length, f.decimals), f.decimals});
    }
  }

  Status Apply() {
    switch (pass_) {
      case DemoPass::kStatistik:
        return Statistik();
      case DemoPass::kAnteilFest:
      case DemoPass::kAnteilZyklisch:
        return Anteil();
      case DemoPass::kBeteiligung:
        return Beteiligung();
      case DemoPass::kArtikelTantieme:
        return ArtikelTantieme();
    }
    return Status::Ok();
  }

 private:
  Status Statistik() {
    for (size_t i = 0; i < pos_.size(); ++i) {
      plat::Result<Value> v = area_.Get(pos_[i]);
      if (!v.ok()) return v.status();
      const Limits& limits = limits_[i];
      double product = v->AsNumber() * state_.faktor;
      const double rounded = table::RoundHalfAway(product, limits.decimals);
      if (rounded > limits.largest || rounded < limits.smallest) {
        product = rounded > limits.largest ? limits.largest : limits.smallest;
        ++state_.begrenzt;
      }
      Status s = area_.Put(pos_[i], Value(product));
      if (!s.ok()) return s;
    }
    state_.faktor *= kFaktorSchritt;
    if (state_.faktor > kFaktorGrenze) state_.faktor = kFaktorStart;
    return Status::Ok();
  }

  Status Anteil() {
    Status s = area_.Put(pos_[0], Value(10));
    if (!s.ok()) return s;
    if (pass_ == DemoPass::kAnteilFest) return area_.Put(pos_[1], Value(100));
    s = area_.Put(pos_[1], Value(state_.anteil));
    state_.anteil += kAnteilSchritt;
    if (state_.anteil > kAnteilGrenze) state_.anteil = kAnteilStart;
    return s;
  }

  Status Beteiligung() {
    const bool abrechnen = area_.FieldBytes(pos_[0]) != "N";
    Status s = area_.Put(pos_[1], Value(2));
    if (s.ok()) s = area_.Put(pos_[2], Value(10));
    if (s.ok() && abrechnen) s = area_.Put(pos_[3], Value(30));
    if (s.ok() && abrechnen) s = area_.Put(pos_[4], Value(50));
    return s;
  }

  Status ArtikelTantieme() {
    static constexpr double kArt1[] = {11, 12, 12.5, 14};
    static constexpr double kArt2[] = {1.6, 1.9, 2.1, 2.3};
    const std::string_view betart = area_.FieldBytes(pos_[0]);
    const double* werte = betart == "1" ? kArt1 : betart == "2" ? kArt2 : nullptr;
    if (werte == nullptr) return Status::Ok();
    for (int i = 0; i < 4; ++i) {
      plat::Result<Value> v = area_.Get(pos_[i + 1]);
      if (!v.ok()) return v.status();
      if (v->AsNumber() == 0) continue;
      Status s = area_.Put(pos_[i + 1], Value(werte[i]));
      if (!s.ok()) return s;
    }
    return Status::Ok();
  }

  DemoPass pass_;
  table::WorkArea& area_;
  DemoPassState& state_;
  std::vector<int> pos_;
  struct Limits {
    double smallest;
    double largest;
    int decimals;
  };
  std::vector<Limits> limits_;  // per statistic field: what the field holds
};

}  // namespace

const std::vector<std::string>& VstatmFelder() {
  static const std::vector<std::string> felder = {"I_WVK_ANZ", "I_WVK_DM",  "I_GRO_ANZ", "I_GRO_DM",
                                                  "I_PRI_ANZ", "I_PRI_DM",  "A_WVK_ANZ", "A_WVK_DM",
                                                  "A_GRO_ANZ", "A_GRO_DM",  "A_PRI_ANZ", "A_PRI_DM",
                                                  "PR_WVK_DM", "PR_GRO_DM", "PR_PRI_DM"};
  return felder;
}

std::string_view DemoPassTable(DemoPass pass) {
  switch (pass) {
    case DemoPass::kStatistik:
      return "VSTATM";
    case DemoPass::kAnteilFest:
    case DemoPass::kAnteilZyklisch:
      return "RBET01";
    case DemoPass::kBeteiligung:
      return "RBET";
    case DemoPass::kArtikelTantieme:
      return "VARTAU";
  }
  return "";
}

std::vector<std::string> FehlendeFelder(DemoPass pass, table::WorkArea& area) {
  std::vector<std::string> fehlend;
  for (const std::string& name : FelderOf(pass)) {
    if (!area.FieldPosition(name).has_value()) fehlend.push_back(name);
  }
  return fehlend;
}

double FeldGrenze(double value, int width, int decimals) {
  if (!table::FormatNumber(value, width, decimals).empty()) return value;
  const double step = std::pow(10.0, -decimals);
  // Digits before the point; a minus sign takes one of them.
  int digits = decimals > 0 ? width - decimals - 1 : width;
  if (value < 0) --digits;
  double largest = digits > 0 ? std::pow(10.0, digits) - step : 0;
  if (decimals > 0 && digits == 0) largest = 1 - step;  // ".99" or "-.99"
  const double clamped = value < 0 ? -largest : largest;
  return table::FormatNumber(clamped, width, decimals).empty() ? 0 : clamped;
}

Status DemoPassLaufen(DemoPass pass, table::WorkArea& area, DemoPassState& state) {
  const std::string text = std::string(DemoPassTable(pass)) + "...";
  Ampel("ROT", text);
  PassRule rule(pass, area, state);
  long zaehler = 0;
  Status s = area.SetOrder(area.order_count() > 0 ? 1 : 0);
  if (s.ok()) s = area.GoTop();
  while (s.ok() && !area.eof()) {
    s = rule.Apply();
    if (!s.ok()) break;
    ++zaehler;
    if (zaehler % kFortschrittSchritt == 0) Ampel("ROT", text + std::to_string(zaehler));
    s = area.Skip();
  }
  if (s.ok()) s = area.Commit();
  return s;
}

}  // namespace juv
