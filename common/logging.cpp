#include "common/logging.h"

namespace tev {

Q_LOGGING_CATEGORY(lcProfile, "tev.profile", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "tev.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTrx, "tev.trx", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCluster, "tev.cluster", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpots, "tev.spots", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "tev.windows", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "tev.net", QtWarningMsg)

} // namespace tev
