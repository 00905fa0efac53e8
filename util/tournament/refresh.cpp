#include "util/tournament/refresh.h"

#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {

std::unique_ptr<JUV_ExtraThread> MakeTurnierRefresh(
    double interval, std::vector<std::string> rotation, std::string picture,
    std::shared_ptr<Mailbox<TurnierSnapshot>> mailbox, std::function<void()> notify) {
  auto thread = std::make_unique<JUV_ExtraThread>();
  thread->nIntervall = interval;
  thread->aTabellen = {{kTeams, kTeams, "READONLY"}};
  thread->bVarBlock = [rotation = std::move(rotation), picture = std::move(picture),
                       mailbox = std::move(mailbox), notify = std::move(notify),
                       pass = 0]() mutable {
    // Counted as passes() counts: once per pass, before its work.
    ++pass;
    // Deleted teams stay out of the ranking, as on the UI thread.
    plat::CurrentSettings().deleted_hidden = true;
    // Tables that did not open: nothing to show.
    if (plat::table::CurrentTableContext().Find(kTeams) == nullptr) return;
    picture = NextGrafikFilename(rotation, picture);
    mailbox->Put({RankingCaptions(), picture, pass});
    if (notify) notify();
  };
  return thread;
}

}  // namespace juv::kicker
