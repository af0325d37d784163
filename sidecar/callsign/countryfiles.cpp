#include "countryfiles.h"

namespace tev {

void Country_Files_Load(Station &)
{
    // The country table and the callsign evaluation are the next module to
    // arrive; until then there is nothing to load.
}

} // namespace tev
