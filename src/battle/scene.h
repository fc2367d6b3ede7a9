#pragma once

void build_scene();
