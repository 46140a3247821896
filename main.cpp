// Norv: starts the application.
#include "app/norv_app.h"

int main(int argc, char** argv)
{
    return norv::runNorvApp(argc, argv);
}
