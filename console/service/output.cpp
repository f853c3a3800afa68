#include "console/service/output.h"

namespace console {

void Output::lineAccepted(std::string_view line) {
  if (kind_.echoesAcceptedLine) {
    stream_.append(line);
    stream_.append("\r\n");
  }
  if (kind_.editsOnScreen) screen_.endLine();
  // On the stream the row has ended, by the echo above or by the terminal's own.
  column_ = 1;
}

void Output::reportEndLine() {
  if (kind_.drawsScreen) return screen_.endReportLine();
  endLine();
}

}  // namespace console
