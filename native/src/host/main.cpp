/*
 * Hands the product's start-up steps to the host and exits with the status that returns.
 */
#include "host/product_steps.h"

int main() { return veltrano::host::run_application(veltrano::host::product_startup_steps()); }
