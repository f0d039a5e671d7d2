#pragma once
// Named screens for a host's --start; called once from the start-up hook.
void registerGameScreens();
