#pragma once

namespace quil {

class CDefectDoc;
class CMainFrame;
struct LocalSettings;

// "&Send email...": after the send dialog, one notification for each defect selected in the
// list, made current in turn and addressed from its own "To" and "From". A defect that can no
// longer be read is skipped; a mail that fails ends the batch; Cancel in the progress dialog
// stops after the mail in progress. The main window is disabled meanwhile and enabled again
// on every way out.
void SendMailForSelection(CDefectDoc& doc, CMainFrame& frame, LocalSettings& settings);

} // namespace quil
