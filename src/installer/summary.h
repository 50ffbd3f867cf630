// What has been installed so far: the pointing device, the display and the hardcopy devices the
// completion state records, in one dialog.
#pragma once

// Shows the summary and returns when the user has read it (Enter or "OK").
void ShowSummary();
