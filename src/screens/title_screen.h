/*
 * Declares the opening screen, which stays until a key is pressed.
 */
#pragma once

void show_title_screen();
