#pragma once
// The end of a long run of the table tools (table check, rebuild of indexes,
// pack): one short signal, then the windows repainted, so the closing
// message appears at once over a screen that shows the run's end.
//
// The signal goes to the desktop's beep (plat::gui::Tone), which nobody
// waits for; the tone sequences of JUV_SOUND ring one after the other and
// keep the window from answering for seconds.
// Thread safety: the UI thread.

namespace juv {

enum class RunOutcome { kDone, kFault };

// kFault sounds lower than kDone.
void EndOfRun(RunOutcome outcome = RunOutcome::kDone);

}  // namespace juv
