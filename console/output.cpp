#include "console/output.h"

namespace console {

void Output::lineAccepted(std::string_view line) {
  if (kind_.echoesAcceptedLine) {
    putText(line);
    endLine();
  }
  if (kind_.endsScreenRow) screen_.endLine();
  if (kind_.echoEndedRow) column_ = 1;
}

void Output::reportEndLine() {
  if (kind_.drawsScreen) return screen_.endReportLine();
  endLine();
}

}  // namespace console
