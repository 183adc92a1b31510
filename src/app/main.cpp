#include "app/shell/Application.h"

int main(int argc, char** argv) {
    return norvatek::runApplication(argc, argv);
}
