// QV_MT_Refresh: update intervals of the broadcast messages, charted into img.
#include "modules/refresh/RefreshProgram.h"

int main(int argc, char **argv) {
    return qv::refresh::RunRefresh(argc, argv);
}
