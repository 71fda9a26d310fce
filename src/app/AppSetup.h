// What every start of the editor sets on the application before its window
// is made: its names, its window icon and its style. main() and the start-up
// benchmark both call it, so that the benchmark starts the editor as a user
// does.
#pragma once

void SetUpApplication();
