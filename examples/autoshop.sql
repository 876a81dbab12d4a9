-- SPDX-License-Identifier: GPL-3.0-or-later
-- The table of autoshop.klb's "Source" block. Builds autoshop.sqlite:
--   rm -f examples/autoshop.sqlite && sqlite3 examples/autoshop.sqlite < examples/autoshop.sql
-- and loads the same table into PostgreSQL:
--   psql -d DATABASE -f examples/autoshop.sql
CREATE TABLE cars (make TEXT, model TEXT, year INTEGER, price INTEGER, fuel DOUBLE PRECISION);
INSERT INTO cars (make, model, year, price, fuel) VALUES
  ('Лада', 'Гранта', 2018, 550000, 7.2),
  ('Лада', 'Гранта', 2021, 720000, 7.0),
  ('Лада', 'Веста', 2019, 890000, 7.5),
  ('Лада', 'Веста', 2022, 1250000, 7.3),
  ('Лада', 'Нива', 2017, 520000, 10.2),
  ('Лада', 'Нива', 2021, 780000, 9.9),
  ('Лада', 'Ларгус', 2020, 990000, 8.7),
  ('Kia', 'Rio', 2017, 890000, 6.6),
  ('Kia', 'Rio', 2019, 1150000, 6.4),
  ('Kia', 'Rio', 2021, 1420000, 6.3),
  ('Kia', 'Ceed', 2018, 1190000, 6.8),
  ('Kia', 'Ceed', 2020, 1590000, 6.7),
  ('Kia', 'Sportage', 2019, 2100000, 8.4),
  ('Kia', 'Sportage', 2022, 3100000, 8.1),
  ('Hyundai', 'Solaris', 2016, 720000, 6.7),
  ('Hyundai', 'Solaris', 2019, 1080000, 6.5),
  ('Hyundai', 'Creta', 2018, 1350000, 7.6),
  ('Hyundai', 'Creta', 2021, 1950000, 7.4),
  ('Hyundai', 'Tucson', 2020, 2650000, 8.6),
  ('Toyota', 'Corolla', 2017, 1250000, 6.9),
  ('Toyota', 'Corolla', 2020, 1850000, 6.6),
  ('Toyota', 'Camry', 2018, 2050000, 8.3),
  ('Toyota', 'Camry', 2021, 2950000, 7.9),
  ('Toyota', 'RAV4', 2019, 2700000, 8.8),
  ('Toyota', 'RAV4', 2022, 3600000, 8.2),
  ('Skoda', 'Rapid', 2017, 780000, 6.4),
  ('Skoda', 'Rapid', 2020, 1150000, 6.2),
  ('Skoda', 'Octavia', 2018, 1300000, 6.8),
  ('Skoda', 'Octavia', 2021, 2100000, 6.5),
  ('Skoda', 'Kodiaq', 2020, 2850000, 8.9),
  ('Volkswagen', 'Polo', 2016, 690000, 6.6),
  ('Volkswagen', 'Polo', 2020, 1180000, 6.3),
  ('Volkswagen', 'Tiguan', 2018, 2050000, 8.5),
  ('Volkswagen', 'Tiguan', 2021, 2900000, 8.2),
  ('Volkswagen', 'Passat', 2017, 1550000, 7.4),
  ('Volkswagen', 'Passat', 2020, 2250000, 7.1);
