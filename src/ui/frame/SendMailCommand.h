#pragma once

namespace quil {

class CDefectDoc;
class CMainFrame;

// "&Send email...": the document's batch of mails sent by hand (ManualMailBatch) under the
// send dialog and the progress dialog, whose Cancel stops after the mail in progress. The main
// window is disabled meanwhile and enabled again on every way out.
void SendMailForSelection(CDefectDoc& doc, CMainFrame& frame);

} // namespace quil
