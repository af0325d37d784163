#pragma once
namespace tev {
struct Station;
// Loads the country table from the country files in Temp.
void Country_Files_Load(Station &station);
} // namespace tev
