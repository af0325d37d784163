#include "sidecar/digital/link/digimodem.h"

// The modems' common face; its signals are made by moc.
