#pragma once

void fire_shell();
